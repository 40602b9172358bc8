#include <gtest/gtest.h>

#include "platform/KaleonFolders.h"
#include "support/TempHome.h"

#include <cstdlib>

TEST (KaleonFolders, MapsTheBaseFoldersUnderHome)
{
    TempHome home;
    auto h = home.folder();

    EXPECT_EQ (KaleonFolders::productFolder(), h.getChildFile (".local/share/Velmorane/Kaleon"));
    EXPECT_EQ (KaleonFolders::settingsFolder(), h.getChildFile (".config/Velmorane/Kaleon"));
    EXPECT_EQ (KaleonFolders::makerVstFolder(), h.getChildFile (".vst/Velmorane"));
    EXPECT_EQ (KaleonFolders::makerApplicationsFolder(), h.getChildFile (".local/share/Velmorane"));
}

TEST (KaleonFolders, FollowsAbsoluteXdgFoldersAndIgnoresRelativeOnes)
{
    TempHome home;
    auto data = home.folder().getChildFile ("data");
    auto config = home.folder().getChildFile ("conf");

    setenv ("XDG_DATA_HOME", data.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (KaleonFolders::productFolder(), data.getChildFile ("Velmorane/Kaleon"));
    EXPECT_EQ (KaleonFolders::settingsFolder(), config.getChildFile ("Velmorane/Kaleon"));

    setenv ("XDG_DATA_HOME", "relative/data", 1);
    setenv ("XDG_CONFIG_HOME", "", 1);
    EXPECT_EQ (KaleonFolders::productFolder(), home.folder().getChildFile (".local/share/Velmorane/Kaleon"));
    EXPECT_EQ (KaleonFolders::settingsFolder(), home.folder().getChildFile (".config/Velmorane/Kaleon"));

    unsetenv ("XDG_DATA_HOME");
    unsetenv ("XDG_CONFIG_HOME");
}

TEST (KaleonFolders, ReadsHomeAfreshOnEveryCall)
{
    TempHome first;
    auto a = KaleonFolders::productFolder();
    {
        TempHome second;
        EXPECT_NE (KaleonFolders::productFolder(), a);
        EXPECT_TRUE (KaleonFolders::productFolder().isAChildOf (second.folder()));
    }
    EXPECT_EQ (KaleonFolders::productFolder(), a);
}
