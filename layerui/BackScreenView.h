#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

#include "widgets/CBitmap.h"

class PluginProcessor;
class myButton;
class myOnOff;

// The back panel: the settings that concern the whole instrument (the MIDI
// controller blocking of the layers, the soft clipper, the window size), the
// ZMR controller-map files, the plug-in rescan and the version. The main view
// shows it in place of its front page; a click on the panel outside its
// controls sends a change message, and the main view shows its front page again.
class BackScreenView : public juce::Component,
                       public juce::ComboBox::Listener,
                       public juce::Slider::Listener,
                       public juce::Button::Listener,
                       public juce::Timer,
                       public juce::ChangeBroadcaster
{
public:
    explicit BackScreenView (PluginProcessor* owner);
    ~BackScreenView() override;

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void comboBoxChanged (juce::ComboBox*) override {}
    void sliderValueChanged (juce::Slider*) override {}
    void buttonClicked (juce::Button* button) override;
    void timerCallback() override;

    // Adds every control again, in the order that lays the click area under
    // the rest, with the switches set from their parameters and the radio of
    // the stored window scale lit. The main view calls it each time it shows
    // the panel.
    void updateView();

    // The images the panel loads at this window scale: its background, then
    // its switch strip.
    static std::vector<CBitmap::Request> imageRequests (float scale);

    // Runs the processor's plug-in scan. When the panel goes while it runs,
    // the processor takes it over.
    class RescanThread : public juce::Thread
    {
    public:
        explicit RescanThread (PluginProcessor* owner);
        void run() override;

        PluginProcessor* processor = nullptr;
    };

    PluginProcessor* processor = nullptr;
    float scale = 0.5f;

    std::unique_ptr<CBitmap> backgroundImage, switchImage;

    std::unique_ptr<juce::DrawableButton> toPluginViewButton;
    std::array<std::unique_ptr<myOnOff>, 4> blockToggles;
    std::unique_ptr<myOnOff> softClipToggle;
    std::array<std::unique_ptr<myOnOff>, 4> scaleRadios;
    std::unique_ptr<myButton> zmrMenuButton, rescanButton;

    std::array<std::unique_ptr<juce::Label>, 4> blockCaptions, scaleCaptions;
    std::unique_ptr<juce::Label> softClipCaption, zmrCaption, rescanCaption;
    std::unique_ptr<juce::Label> statusLabel, versionLabel;

    std::unique_ptr<RescanThread> rescanThread;

    // The ids of the ZMR menu's commands; the listed files follow from 4 on.
    enum ZmrMenuItem { clearZmrItem = 1, saveZmrItem = 2, deleteZmrItem = 3, firstZmrFileItem = 4 };

    // The ".zmr" files of the ZMR folder (no sub-folders, the extension
    // compared exactly), sorted by name.
    juce::Array<juce::File> listZmrFiles() const;

    // The file of the current map, the one the menu ticks and "Delete ZMR"
    // removes: where the processor's map was last loaded from or saved to, or,
    // for a name that came without a place, the listed file of that name.
    // Invalid when there is no current map.
    juce::File currentMapFile (const juce::Array<juce::File>& listed) const;

    // The version line for this build.
    static juce::String versionText (bool multiOutput);

private:
    float storedScale() const;
    void runZmrMenu();
    void clearZmr();
    void saveZmr();
    void deleteZmr();
    void loadZmr (const juce::File& file);
    void startRescan();

    std::unique_ptr<juce::Label> makeLabel (juce::Rectangle<int> at, const juce::String& text) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackScreenView)
};
