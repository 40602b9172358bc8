#include <gtest/gtest.h>

#include "standalone/StandaloneFilterWindow.h"
#include "support/Display.h"
#include "support/MessageLoop.h"
#include "support/TempHome.h"
#include "support/XErrors.h"
#include "support/XStacking.h"
#include "tests/standalone/FakeAudioDevices.h"

#include <memory>
#include <vector>

// What a start has to tell (a damaged file set aside) is told where the user
// sees it: in a box above the main window, once that window is on screen,
// not before it, where the window opening after it would cover it. Real JUCE
// alert windows on the test's X server, no scripted dialogs.
namespace startNoticeTest
{
using namespace fakeAudioDevices;

std::vector<juce::AlertWindow*> alertsOnTheDesktop()
{
    std::vector<juce::AlertWindow*> alerts;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            alerts.push_back (alert);

    return alerts;
}

class StartNotice : public ::testing::Test
{
protected:
    ~StartNotice() override
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        runMessageLoopUntil ([] { return alertsOnTheDesktop().empty(); });
        window.reset();
    }

    TempHome home;
    const juce::File settingsFile = home.folder().getChildFile (".config/Velmorane/Kaleon/Kaleon.settings");
    std::unique_ptr<StandaloneFilterWindow> window;
};

TEST_F (StartNotice, ASetAsideSettingsFileIsToldAboveTheMainWindowOnceItIsOnScreen)
{
    if (! testing_support::hasDisplay())
        GTEST_SKIP() << "no display";

    ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (settingsFile.replaceWithText ("<PROPERTIES><VALUE name=\"scale\" val=\"0.7"));

    // The main window made as the application makes it, not yet shown.
    tolerateXErrors();
    window = std::make_unique<StandaloneFilterWindow> ("Kaleon", juce::Colours::lightgrey, install ({ outputA }));
    window->setTitleBarButtonsRequired (juce::DocumentWindow::allButtons, false);
    ASSERT_TRUE (deliverQueuedMessages());
    EXPECT_TRUE (alertsOnTheDesktop().empty());

    window->setVisible (true);

    ASSERT_TRUE (runMessageLoopUntil ([]
    {
        const auto alerts = alertsOnTheDesktop();
        return ! alerts.empty() && testing_support::stackingPosition (*alerts.front()) >= 0;
    }));

    const auto alerts = alertsOnTheDesktop();
    ASSERT_EQ (alerts.size(), 1u);
    auto& alert = *alerts.front();
    EXPECT_TRUE (alert.getDescription().endsWith ("The settings file " + settingsFile.getFullPathName()
                                                  + " could not be read. It was set aside as "
                                                  + settingsFile.getFullPathName() + ".damaged. "
                                                  + "Kaleon starts with the default settings."));
    EXPECT_TRUE (alert.isCurrentlyModal());

    const auto windowAt = testing_support::stackingPosition (*window);
    ASSERT_GE (windowAt, 0);
    EXPECT_GT (testing_support::stackingPosition (alert), windowAt);

    // Told once: the window's later trips to the front bring no second box.
    window->toFront (false);
    ASSERT_TRUE (deliverQueuedMessages());
    EXPECT_EQ (alertsOnTheDesktop().size(), 1u);
}
} // namespace startNoticeTest
