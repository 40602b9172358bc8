#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/ParameterControls.h"
#include "widgets/CBitmap.h"
#include "widgets/SharedLookAndFeel.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class BackScreenView;
class CategoryManager;
class greyPanel;
class ManagerPageFrames;
class myKickTextButton;
class myLabel;
class myLabelB;
class myLabelC;
class myLabelEdit;
class osselBankManager;
class osselPresetManager;
class PluginProcessor;
class VirtualInstrumentUI;
class meterHorizontal;
class myButton;
class myButton1;
class myIntBox;
class myKnob;
class myLabel2;
class myOnOff;
class myPicture;
class myBgMenu;
class clampaDisplay;
class TEQScreen;
class mySlider2;

// Kaleon's main editor view. Its constructor builds everything the editor will
// ever show: the header strip shared by the four front pages (layers, effects,
// manager, multi-control), one strip per layer, the back panel and the pages'
// widgets. Switching pages only removes the children and adds the current
// page's set again; a 50 ms poll brings the controls, the A/B keys, the MIDI
// monitor, the CPU figure and the meter up to date with the processor.
class SubhostView : public juce::Component,
                    public juce::Timer,
                    public juce::ChangeListener,
                    public juce::Button::Listener,
                    public juce::ComboBox::Listener,
                    public juce::Slider::Listener,
                    public juce::Label::Listener
{
public:
    explicit SubhostView (PluginProcessor* processor);
    ~SubhostView() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override {}
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    void labelTextChanged (juce::Label* label) override;
    void timerCallback() override;

    // Removes every child and adds the header strip and the current page's
    // set again, each control set from the processor.
    void showFrontGUI();

    // The status line: the name and value of the parameter of the control
    // where the event began.
    void setParamsDisplay (const juce::MouseEvent& e);

    // The preset and bank menus and the two name labels.
    void updatePresetBankMenu();

    // The preset and bank-folder commands, from the two menus and the manager
    // page's buttons. Each asks through the dialogs, works on the bank tree
    // and tells the processor; the caller rebuilds the page.
    void newPreset();
    void renamePreset();
    void deletePreset();
    void copyPreset();
    void pastePreset();
    void loadPreset();
    void savePreset();
    void newFolder();
    void renameFolder();
    void deleteFolder();

    // Every preset name the user types (NEW, RENAME, SAVE's chooser) loses the
    // white space at its ends, so that no two presets differ by blanks no one
    // sees. Names already on disk are taken as they are.
    static juce::String typedPresetName (const juce::String& typed);

    // A new preset's name as typed, made into a file name: the typed name's
    // rule, then a leading digit and every dot made "_", the banned characters
    // removed; "_default" when nothing is left.
    static juce::String cleanPresetName (const juce::String& entered);

    // The search field's edits: a committed search text searches.
    void managerLabelChanged (juce::Label* label);

    // The menus' commands, recognised by their texts.
    static const char* const FolderMenuCommands[3];
    static const char* const PresetMenuCommands[5];

    // The pages' own widgets, built once by the constructor.
    void createManagerControls();
    void createFxControls();
    void createMultiControls();

    // The image names of the four page backgrounds and of the tap button: the
    // multi-output plug-in has art of its own.
    static const char* pageBackgroundName (int page, bool multiOutput);
    static const char* tapButtonImageName (bool multiOutput);

    // Every image the editor's construction makes at this window scale: the
    // view's own, and those of the layer strips (when it has a processor to
    // build them for), the back panel, the preset grid and the EQ screens.
    static std::vector<CBitmap::Request> editorImageRequests (bool multiOutput, float scale, bool withLayers);

    // The control menu's items.
    enum ControlMenuItem
    {
        scale100 = 1, scale125, scale150, scale200,
        blockLayer1, blockLayer2, blockLayer3, blockLayer4,
        softClipOutput, rescanPlugins
    };

private:
    // The first member: the look is installed before any child exists and
    // stays until every child is gone.
    SharedLookAndFeel lookAndFeel;

public:
    PluginProcessor* const processor;

    // The images, each decoded and scaled once, by name; declared before the
    // widgets, which draw from them.
    std::map<juce::String, std::unique_ptr<CBitmap>> images;
    CBitmap* image (const juce::String& name) const;

    // The clock of the tap tempo, in milliseconds; tests set their own.
    std::function<int()> tapClock;

    std::unique_ptr<BackScreenView> backScreenView;

    // The controls that show each parameter, for the refresh poll. Every
    // child of the view and of each strip joins it as it is added; it
    // outlives the strips, which add to it.
    ParameterControls parameterControls;
    std::vector<std::unique_ptr<VirtualInstrumentUI>> instrumentUIs;

    bool originalShown = true;
    bool lastEditedFlag = false;
    bool rescanRequested = false;
    bool rebuildBusy = true;
    int page = 0;
    float scale = 0.5f;
    int shownMidiNote = 0, shownMidiChannel = 0, shownMidiVelocity = 0;
    int shownMidiController = 0, shownMidiControllerValue = 0;

    // Header strip.
    std::unique_ptr<juce::DrawableButton> backScreenButton;
    std::unique_ptr<juce::PopupMenu> controlMenu;
    std::unique_ptr<juce::DrawableButton> controlMenuButton;
    std::unique_ptr<myPicture> controlMenuPicture;
    std::unique_ptr<myButton> presetPrevButton, presetNextButton, bankPrevButton, bankNextButton;
    std::unique_ptr<myButton> editButton, origButton, tapButton, helpButton;
    std::unique_ptr<myButton1> auditionButton;
    std::unique_ptr<myKnob> masterVolumeKnob;
    std::array<std::unique_ptr<myOnOff>, 4> pageButtons; // layers, effects, manager, multi-control
    std::unique_ptr<myOnOff> muteButton;
    std::unique_ptr<juce::Label> statusLabel, midiMonitorLabel, cpuLabel;
    std::unique_ptr<myIntBox> bpmBox;
    std::unique_ptr<juce::DrawableButton> presetMenuButton, folderMenuButton;
    std::unique_ptr<myLabel2> presetNameLabel, bankNameLabel;
    std::unique_ptr<juce::PopupMenu> folderMenu, presetMenu;
    int folderMenuListBase = 4, presetMenuListBase = 6; // one past each menu's last command id
    std::unique_ptr<meterHorizontal> outputMeter;
    // The multi-output plug-in's "MULTI" on every page; null in the application.
    std::unique_ptr<myLabelB> multiOutputLabel;

    // Manager page: the mode (PRESETS, FIND, SEARCH CATEGORY, SET CATEGORY)
    // lives as long as the view.
    int managerMode = 0;
    std::array<std::unique_ptr<myOnOff>, 4> managerModeButtons;
    std::unique_ptr<myOnOff> orderByDateToggle, starredOnlyToggle;
    // 0..5: the switch row and "BANK FOLDERS"; 6..12: the preset commands; 13..15: the folder commands.
    std::array<std::unique_ptr<myLabelB>, 16> managerCaptions;
    std::array<std::unique_ptr<myLabelC>, 3> columnHeadings;
    std::unique_ptr<myKickTextButton> clearCategoryButton, searchButton;
    std::unique_ptr<myLabel> searchCaption;
    std::unique_ptr<myLabelEdit> searchField;
    std::array<std::unique_ptr<greyPanel>, 5> separators;
    std::unique_ptr<osselBankManager> bankManager;
    std::unique_ptr<osselPresetManager> presetManager;
    std::unique_ptr<CategoryManager> categoryManager;
    std::array<std::unique_ptr<myButton>, 7> presetCommandButtons;  // NEW, RENAME, DELETE, COPY, PASTE, LOAD, SAVE
    std::array<std::unique_ptr<myButton>, 3> folderCommandButtons;  // NEW, RENAME, DELETE
    // Where the page's frames lie at this window's scale: each command row
    // stands on a raised strip, drawn while the row's buttons are shown.
    std::unique_ptr<ManagerPageFrames> managerFrames;

    // Effects page: four effect units in a 2 x 2 grid and the master EQ.
    std::array<std::unique_ptr<myOnOff>, 4> fxOnButtons;
    std::array<std::unique_ptr<myBgMenu>, 4> fxTypeMenus;
    // Element i drives parameter 1208 + i: volumes, mixes, pans, then effect
    // parameter p of unit u at 12 + 4 (p - 1) + u. fxKnobLabels[i] is its caption.
    std::array<std::unique_ptr<myKnob>, 52> fxKnobs;
    std::array<std::unique_ptr<myLabel>, 52> fxKnobLabels;
    std::array<std::unique_ptr<clampaDisplay>, 8> clampaDisplays; // u: parameter 1240 + u, 4 + u: 1244 + u
    std::unique_ptr<TEQScreen> masterEqScreen;
    std::array<std::unique_ptr<myOnOff>, 6> masterEqButtons;  // 1300, 1301, 1305, 1309, 1313, 1315
    std::array<std::unique_ptr<myKnob>, 11> masterEqKnobs;    // 1302..1304, 1306..1308, 1310..1312, 1314, 1316
    // The multi-output plug-in's output bus of each unit (parameter 22 + u)
    // and its "OUTPUT" caption; null in the application.
    std::array<std::unique_ptr<myLabelB>, 4> fxOutputLabels;
    std::array<std::unique_ptr<myBgMenu>, 4> fxOutputMenus;
    // What choosing effect type t loads into a unit: p1..p10, mix, pan, volume.
    // Rows 33 and up hold the base row and are never read.
    static constexpr int fxTypeDefaultRows = 50, fxTypeDefaultColumns = 13;
    float fxTypeDefaults[fxTypeDefaultRows][fxTypeDefaultColumns] {};
    // The page's share of showFrontGUI, the type menus' choice (false for any
    // other box) and what a written parameter means for the page.
    void showFxPage();
    bool fxTypeMenuChanged (juce::ComboBox* box);
    // An output menu's choice, written through the host's path (false for
    // any other box).
    bool fxOutputMenuChanged (juce::ComboBox* box);
    void fxParameterWritten (int index);

    // Multi-control page: four multi-controls (name, fader) with four slots
    // each (depth knob, target menu, two target lines, hold switch); slot k
    // belongs to multi-control k / 4.
    std::array<std::unique_ptr<mySlider2>, 4> multiFaders;
    std::array<std::unique_ptr<myLabelEdit>, 4> multiNameEditors;
    std::array<std::unique_ptr<myKnob>, 16> multiDepthKnobs;
    std::array<std::unique_ptr<juce::DrawableButton>, 16> multiMenuButtons;
    std::array<std::unique_ptr<myLabel2>, 16> multiTargetLabels, multiTargetDetailLabels;
    std::array<std::unique_ptr<myOnOff>, 16> multiOnButtons;
    // The name fields' edits: the name is stored in the multi-control's name parameters.
    void multiLabelChanged (juce::Label* label);
private:
    void showMultiControlPage();
    bool multiButtonClicked (juce::Button* button);
    void switchMultiSlot (int slot, bool on);
    void runMultiTargetMenu (int slot, juce::Button* button);
    // The hosted parameter an Easy target drives (item 6..17 of the layer's
    // targets); none without an instrument or when the instrument lacks it.
    std::optional<juce::String> multiEasyTargetName (int layer, int item) const;

    // The images the view itself draws with.
    static std::vector<CBitmap::Request> imageRequests (bool multiOutput, float scale);
    void loadImages();
    void createHeader();
    void addChild (juce::Component* c);
    void fillControlMenu();
    void runControlMenu();
    juce::Point<int> imageSize (const char* name) const;
    void showManagerPage();
    void findPresetsByName();
    bool managerButtonClicked (juce::Button* button);
    bool isManagerPane (juce::ChangeBroadcaster* source) const;
    void paintManagerCommandPanels (juce::Graphics& g) const;
    void runFolderMenu();
    void runPresetMenu();
    void runMenuCommand (const juce::String& command);
    void refreshChangedParameters();
    // The control of the parameter that the container holds now, as the
    // refresh finds it.
    ParameterControls::Control controlFor (int index, const juce::Component& container) const;
    void refreshMidiMonitor();
    void showWaitText (const juce::String& text);
    bool clearWaitText (const juce::String& text);
    void tapTempo();
    bool isPageButton (const juce::Component* c) const;
    float storedScale() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubhostView)
};
