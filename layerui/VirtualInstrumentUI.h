#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "layerui/StripLayout.h"
#include "params/ParameterIndex.h"
#include "widgets/CBitmap.h"

class ParameterControls;
class PluginProcessor;
class TEQScreen;
class VirtualInstrument;
class myBgMenu;
class myBgMenu2;
class myButton;
class myIntBox2;
class myKnob;
class myLabelB;
class myOnOff;
class myPicture;
class mySlider2;

// One layer's strip on the main view: a header with the layer's instrument,
// its program and bank, its mixer and MIDI channel, and below the page tabs
// one of five layer pages (ranges and transpose, trigger zones, Easy
// controls, EQ, MIDI filters).
//
// Every control is made once, with the strip; a rebuild (showInstrumentUI)
// only takes the children away and adds the header and the current page's
// set again, loading each from its parameter. The page itself is a layer
// parameter, so it travels with the preset and the host sees it change.
class VirtualInstrumentUI : public juce::Component,
                            public juce::Button::Listener,
                            public juce::Slider::Listener,
                            public juce::ComboBox::Listener,
                            public juce::Timer
{
public:
    // The main view hands over the map its refresh finds controls in; every
    // control the strip shows joins it. A strip on its own has none.
    VirtualInstrumentUI (VirtualInstrument* layer, PluginProcessor* processor,
                         ParameterControls* controls = nullptr);
    ~VirtualInstrumentUI() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;
    void comboBoxChanged (juce::ComboBox* menu) override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;

    // Away from the layers page only the header takes the mouse: the effects
    // and multi-control pages' widgets lie to its right.
    bool hitTest (int x, int y) override;

    // Takes all children away and adds the header and the current page again.
    void showInstrumentUI();
    // Adds the header's controls and fills them from the layer and the parameters.
    void showHeader();

    // The main view's refresh found a changed parameter whose first control
    // is this one. The page tabs share the page parameter and the two panel
    // buttons the zone mode, so one value lights one of several switches:
    // returns true when the control was one of them and the switches are set.
    bool refreshSharedSwitches (juce::Component& control, float value);

    // The parameter of a layer offset of this strip's layer.
    int parameterOf (int offset) const { return layerBase (layerIndex) + offset; }

    // The place of a layout item on this strip at its window scale.
    juce::Rectangle<int> boundsOf (const StripLayout::Item& item) const;
    juce::Rectangle<int> boundsOf (StripLayout::Kind kind, int slot = 0) const;

    // Every image a strip loads at this window scale.
    static std::vector<CBitmap::Request> imageRequests (float scale);

    // An image of the strip, loaded with the strip; nullptr for a name it does not hold.
    CBitmap* image (const char* name) const;
    juce::Image* strip (const char* name) const;

    VirtualInstrument* layer = nullptr;
    PluginProcessor* processor = nullptr;
    int layerIndex = 0;
    float scale = 0.5f;
    juce::int16 currentPage = 0;
    juce::GlowEffect missingGlow;

    // Images first, so that they outlive the widgets that point at them.
    std::map<std::string, std::unique_ptr<CBitmap>> images;
    std::array<CBitmap*, 5> pagePanels {}; // per page; none for the Easy page

    std::vector<std::unique_ptr<myPicture>> instrumentIcons, grayIcons;
    std::unique_ptr<juce::DrawableButton> iconButton, missingPluginButton;

    // Header and mixer.
    std::unique_ptr<myBgMenu> pluginMenu, programMenu, bankMenu, midiChannelMenu;
    // The layer's output bus, right of the MIDI channel menu: the multi-output
    // plug-in's strips only; null in the application.
    std::unique_ptr<myBgMenu> outputMenu;
    std::unique_ptr<myButton> prevProgramButton, nextProgramButton, prevBankButton, nextBankButton, editorButton;
    std::unique_ptr<myKnob> volumeKnob, panKnob;
    std::array<std::unique_ptr<myKnob>, 4> sendKnobs;
    std::array<std::unique_ptr<myOnOff>, 4> sendPreButtons;
    std::unique_ptr<myOnOff> onButton, soloButton;
    std::array<std::unique_ptr<myOnOff>, StripLayout::numPageTabs> pageTabs;
    std::unique_ptr<myOnOff> instrumentPanelButton, extraPanelButton;

    // Page 0: ranges and transpose.
    std::unique_ptr<myLabelB> keyRangeLabel, velocityRangeLabel, transposeLabel;
    std::array<std::unique_ptr<myIntBox2>, 2> keyRangeBoxes, velocityRangeBoxes;
    std::unique_ptr<myIntBox2> transposeBox;
    std::unique_ptr<myButton> transposeDownButton, transposeUpButton;

    // Page 1: trigger zones.
    std::array<std::unique_ptr<myIntBox2>, StripLayout::numZoneBoxes> zoneRangeBoxes;
    std::array<std::unique_ptr<myLabelB>, StripLayout::numZones> zoneLabels;
    std::array<std::unique_ptr<myOnOff>, 8> zoneEnableButtons;
    std::unique_ptr<myOnOff> zoneEnableButton8, zoneEnableButton9;

    // Page 2: Easy controls.
    std::array<std::unique_ptr<mySlider2>, StripLayout::numEasyControls> easySliders;
    std::array<std::unique_ptr<myBgMenu2>, StripLayout::numEasyControls> easyAssignMenus;
    std::unique_ptr<juce::DrawableButton> layoutMenuButton;

    // Page 3: EQ.
    std::unique_ptr<TEQScreen> eqScreen;
    std::unique_ptr<myOnOff> eqOnButton, eqLowPassOnButton, eqHighPassOnButton;
    std::array<std::unique_ptr<myOnOff>, 3> eqBandOnButtons;
    std::array<std::unique_ptr<myKnob>, 9> eqBandKnobs;
    std::unique_ptr<myKnob> eqLowPassKnob, eqHighPassKnob;

    // Page 4: MIDI filters.
    std::array<std::unique_ptr<myOnOff>, StripLayout::numMidiFilters> midiFilterButtons;
    std::unique_ptr<myBgMenu> userCCMenu1, userCCMenu2;

private:
    void loadImages();
    void makeIcons();
    void makeHeader();
    void makeMidiPage();
    void makeZonePanel();
    void makeRangePage();
    void makeEasyPage();
    void makeEqPage();

    // Every child the strip ever shows comes through here.
    void addAndShow (juce::Component& c);
    void showPageControls();
    void paintLayoutKey (juce::Graphics& g) const;
    void fillEasyPage();
    void fillProgramAndBankMenus();

    std::unique_ptr<myOnOff> makeSwitch (const StripLayout::Item& item);
    std::unique_ptr<myKnob> makeKnob (const StripLayout::Item& item);
    std::unique_ptr<myIntBox2> makeValueBox (const StripLayout::Item& item, int low, int high, bool noteNames,
                                             int labelWidthAdjust = 0);
    std::unique_ptr<myButton> makeButton (const StripLayout::Item& item);
    std::unique_ptr<myBgMenu> makeMenu (const StripLayout::Item& item, int tag);
    std::unique_ptr<myLabelB> makeCaption (const StripLayout::Item& item);

    // Writes the page through the host's parameter, so the host records it
    // and the preset counts as edited.
    void writePage (float value);

    // The header's menus and buttons: the instrument, program, bank and MIDI
    // channel menus, the program and bank arrows and the missing-instrument
    // button (LayerHeaderCommands.cpp). True when the control was theirs.
    bool headerMenuChosen (juce::ComboBox& menu);
    bool headerButtonClicked (juce::Button& button);
    void instrumentChosen (int id);
    void programChosen (int id);
    void bankChosen (int id);
    void midiChannelChosen();
    // Writes the chosen bus to the layer's routing parameter through the
    // host's path; the page stays as it is.
    void outputChosen();
    // Writes an instrument's name into the layer's name parameters, as the
    // preset keeps it and the state loading looks the instrument up by it.
    void storeInstrumentName (const juce::String& name);
    // Multi-control slots aimed at this layer's Easy values start again from
    // a neutral depth (and, with faders, a fader at 0) when the program changes.
    void resetSlotsOnEasyValues (bool faders);
    // Selects the next (step +1) or previous (-1) item of a header menu with
    // an asynchronous notification, wrapping round; nothing on an empty menu.
    static void stepMenu (juce::ComboBox& menu, int step);

    // The pages' commands: bound knobs, sliders, value boxes and switches, the
    // editor buttons, transpose arrows, Easy assignment and user-controller
    // menus and the layout menu (LayerPageCommands.cpp). True when handled.
    bool pageMenuChosen (juce::ComboBox& menu);
    bool pageButtonClicked (juce::Button& button);
    void showLayoutMenu();

    // The known instruments as the instrument menu lists them, copied when the
    // header is filled: a choice is resolved against this copy, so a rescan
    // between opening the menu and choosing cannot load another instrument.
    juce::Array<juce::PluginDescription> menuInstruments;

    ParameterControls* parameterControls = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VirtualInstrumentUI)
};
