#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/CBitmap.h"

// A still picture stretched over its bounds. The CBitmap stays the page's and
// must outlive the picture.
class myPicture : public juce::Component
{
public:
    myPicture (const CRect& bounds, CBitmap* picture);
    ~myPicture() override;

    void paint (juce::Graphics& g) override;

    juce::Image* picture = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (myPicture)
};
