#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ContactSheet;
class PluginProcessor;
class myLookAndFeel;

// Makes every kind of widget of the kit at one window scale, in the states
// worth seeing, and puts a picture of each on the contact sheet. The widgets
// are real ones bound to a real processor, drawn with the real images of the
// editor, and pictured the way JUCE paints them; nothing here draws on their
// behalf.
class WidgetGallery
{
public:
    WidgetGallery (PluginProcessor& processor, myLookAndFeel& look, ContactSheet& sheet);

    // One section of the sheet, headed "scale <scale>".
    void addSection (float scale);

private:
    void addKnobs();
    void addFaders();
    void addButtons();
    void addMenus();
    void addValueBoxes();
    void addPictures();
    void addLabels();
    void addBitmapCaptions();
    void addDisplays();
    void addPopupWindows();

    // A rectangle drawn for the largest window (scale 1.0), at this scale.
    int scaled (int pixels) const;

    void add (juce::Component& widget, const juce::String& name, const juce::String& state);
    void add (const juce::Image& picture, const juce::String& name, const juce::String& state);

    PluginProcessor& processor;
    myLookAndFeel& look;
    ContactSheet& sheet;
    float scale = 1.0f;
};
