#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A plain dark grey bar: the manager page's separators.
class greyPanel : public juce::Component
{
public:
    greyPanel() = default;
    ~greyPanel() override = default;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (greyPanel)
};
