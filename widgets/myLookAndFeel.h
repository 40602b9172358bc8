#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Kaleon's look: grey text on black, combo boxes that show only their text,
// bold popup menus, and labels that wrap into their top-left corner when they
// are too narrow for one line. JUCE's own file chooser takes it too, light on
// dark like the rest. The main view installs one shared instance as
// the process-wide default (see SharedLookAndFeel), so every JUCE component
// without a look of its own - labels, combo boxes, popup menus, alert windows
// and the dialog helpers' prompts - takes it.
class myLookAndFeel : public juce::LookAndFeel_V3
{
public:
    myLookAndFeel();
    ~myLookAndFeel() override;

    // Fills the colours that differ from the base class's.
    void setKaleonColours();

    // The two shared fonts: plain, 13 high until the main view scales them to
    // its window. Callers get copies, so making one bold changes nothing here.
    static juce::Font globalPopupMenuFont();
    static juce::Font globalComboBoxFont();
    static void setGlobalFontHeight (float height);

    // The shared font height for a GUI factor s (twice the window scale).
    static int fontHeightForGuiFactor (float s);

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    int getAlertBoxWindowFlags() override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;

    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File&, const juce::String& filename,
                             juce::Image* icon, const juce::String& fileSizeDescription,
                             const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                             int itemIndex, juce::DirectoryContentsDisplayComponent&) override;

    // Width over height below which a label counts as narrow.
    static constexpr float narrowLabelRatio = 1.6f;

private:
    // Whether the box is the current-folder box of JUCE's own file browser,
    // the one combo box that is drawn as a box.
    static bool isFileBrowserPathBox (const juce::ComboBox& box);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (myLookAndFeel)
};
