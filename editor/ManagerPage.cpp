// The manager page of the main view: bank folders, presets, the name search,
// the category search and the current preset's tags, with the preset and
// folder command buttons.
//
// The widgets are made once with the view; each rebuild of the page adds the
// set its mode shows and derives everything it shows afresh from the
// processor's tables.

#include "editor/SubhostView.h"

#include "editor/CategoryManager.h"
#include "editor/ManagerLayout.h"
#include "editor/ManagerPageFrames.h"
#include "editor/ViewLayout.h"
#include "editor/greyPanel.h"
#include "editor/osselBankManager.h"
#include "editor/osselPresetManager.h"
#include "params/ParameterIndex.h"
#include "platform/RegularFile.h"
#include "processor/PluginProcessor.h"
#include "widgets/myButton.h"
#include "widgets/myKickTextButton.h"
#include "widgets/myLabel.h"
#include "widgets/myLabelB.h"
#include "widgets/myLabelC.h"
#include "widgets/myLabelEdit.h"
#include "widgets/myOnOff.h"

#include <unordered_set>

namespace
{
    // Stands in a record's name where there is no real preset; findPresetsByName leaves such
    // records out of its results.
    const char* const placeholderPresetName = "-- Select Preset --";
    // The component name that managerLabelChanged compares against to tell this field from the
    // other labels the view listens to.
    const char* const searchFieldName = "searchPresetLabelEntry";

    // The values double as indices into managerModeButtons: the switch at layout slot 2 turns on
    // searchCategoryMode. Reordering them means reordering the layout's modeSwitch slots as well.
    enum ManagerMode { presetsMode, findMode, searchCategoryMode, setCategoryMode };
}

// Walks the layout table once and fills the member that each item's kind and slot select. It has
// to run before showManagerPage, which dereferences the widgets without testing them. The widgets
// are not added to the view here; a rebuild does that for the current mode.
void SubhostView::createManagerControls()
{
    using ManagerLayout::Kind;
    const auto place = [this] (const ManagerLayout::Item& item)
    {
        return ManagerLayout::bounds (item, scale, [this] (const char* name) { return imageSize (name); });
    };
    const auto img = [this] (const char* name) { return &image (name)->getImage(); };
    auto& font = image ("label_text_strip_png")->getImage();
    const float s = ViewLayout::layoutFactor (scale);
    const juce::Colour headingText (0xFF707070), headingBack (0xFF202020);

    for (const auto& item : ManagerLayout::items())
    {
        const CRect at (place (item));

        switch (item.kind)
        {
            case Kind::modeSwitch:
                // NO_TARGET takes the place of a parameter index, so these switches are bound to
                // no parameter. managerButtonClicked recognises them by comparing pointers
                // instead, as it does for the toggles and command buttons below.
                managerModeButtons[(size_t) item.slot] = std::make_unique<myOnOff> (at, this, NO_TARGET,
                                                                                    img (item.image), processor);
                break;
            case Kind::orderToggle:
                orderByDateToggle = std::make_unique<myOnOff> (at, this, NO_TARGET, img (item.image), processor);
                break;
            case Kind::starToggle:
                starredOnlyToggle = std::make_unique<myOnOff> (at, this, NO_TARGET, img (item.image), processor);
                break;
            case Kind::caption:
                managerCaptions[(size_t) item.slot] = std::make_unique<myLabelB> (at, item.text, font, scale);
                break;
            case Kind::heading:
                columnHeadings[(size_t) item.slot] = std::make_unique<myLabelC> (at, item.text, font, headingText,
                                                                                 headingBack);
                break;
            case Kind::clearButton:
                clearCategoryButton = std::make_unique<myKickTextButton> (at, this, item.text, font, headingText,
                                                                          headingBack);
                break;
            case Kind::searchButton:
                searchButton = std::make_unique<myKickTextButton> (at, this, item.text, font, juce::Colour (0xFF101010),
                                                                   juce::Colour (0xFF505050));
                break;
            case Kind::searchCaption:
                searchCaption = std::make_unique<myLabel> (at, item.text);
                searchCaption->setFont (juce::Font ((float) ViewLayout::scaled (14, s), juce::Font::bold));
                break;
            case Kind::searchField:
            {
                searchField = std::make_unique<myLabelEdit> (at, searchFieldName, juce::String());
                searchField->setFont (juce::Font ((float) ViewLayout::scaled (14, s)));
                // A juce::Label shows a separate TextEditor while it is being edited, so each
                // colour is set for the resting label and for the editor. The text keeps one grey
                // in both states, while the background goes from 0xFF282828 to the darker
                // 0xFF111112 during editing.
                const juce::Colour text (0xFF969696);
                searchField->setColour (juce::Label::textColourId, text);
                searchField->setColour (juce::Label::textWhenEditingColourId, text);
                searchField->setColour (juce::TextEditor::textColourId, text);
                searchField->setColour (juce::CaretComponent::caretColourId, text);
                searchField->setColour (juce::Label::backgroundColourId, juce::Colour (0xFF282828));
                searchField->setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (0xFF111112));
                searchField->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF111112));
                searchField->setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
                searchField->setColour (juce::TextEditor::highlightColourId, juce::Colour (0xFF323232));
                searchField->setColour (juce::Label::outlineColourId, juce::Colours::grey);
                searchField->setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::grey);
                searchField->setColour (juce::TextEditor::outlineColourId, juce::Colours::grey);
                searchField->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::grey);
                // Brings a changed search text to managerLabelChanged.
                searchField->addListener (this);
                break;
            }
            case Kind::separator:
                separators[(size_t) item.slot] = std::make_unique<greyPanel>();
                separators[(size_t) item.slot]->setBounds (place (item));
                break;
            case Kind::bankPane:
                bankManager = std::make_unique<osselBankManager> (processor);
                bankManager->setBounds (place (item));
                break;
            case Kind::presetPane:
                presetManager = std::make_unique<osselPresetManager> (processor);
                presetManager->setBounds (place (item));
                break;
            case Kind::categoryPane:
                categoryManager = std::make_unique<CategoryManager> (processor);
                categoryManager->setBounds (place (item));
                break;
            case Kind::presetCommand:
                presetCommandButtons[(size_t) item.slot] = std::make_unique<myButton> (at, this, NO_TARGET,
                                                                                       img (item.image), processor);
                break;
            case Kind::folderCommand:
                folderCommandButtons[(size_t) item.slot] = std::make_unique<myButton> (at, this, NO_TARGET,
                                                                                       img (item.image), processor);
                break;
        }
    }

    // Worked out from the same scale and image sizes as the widgets, so that the strips line up
    // with the buttons placed above.
    managerFrames = std::make_unique<ManagerPageFrames> (scale, [this] (const char* name) { return imageSize (name); });

    // The three panes are used without a null check from here on, so the layout must hold an item
    // for each of them. isManagerPane later tells whether a change message came from one of them.
    bankManager->addChangeListener (this);
    presetManager->addChangeListener (this);
    categoryManager->addChangeListener (this);
    managerMode = presetsMode;
}

// The strip under a row of command buttons belongs to the buttons: the modes
// that search show no preset commands, and no empty strip under the list.
void SubhostView::paintManagerCommandPanels (juce::Graphics& g) const
{
    // A paint can come before createManagerControls has made the frames; there is nothing to draw
    // then.
    if (managerFrames == nullptr)
        return;

    // The buttons live on while their mode is not shown, so their existence proves nothing. A
    // button counts as shown when it is a child of this view and visible.
    const auto shown = [this] (const juce::Component* c) {
        return c != nullptr && c->getParentComponent() == this && c->isVisible();
    };
    // The first button speaks for its row, because showManagerPage adds a row as a whole.
    if (shown (presetCommandButtons[0].get()))
        managerFrames->drawCommandPanel (g, managerFrames->presetCommandPanel());
    if (shown (folderCommandButtons[0].get()))
        managerFrames->drawCommandPanel (g, managerFrames->folderCommandPanel());
}

bool SubhostView::isManagerPane (juce::ChangeBroadcaster* source) const
{
    // The null test comes first because a pane that has not been made yet is null too, and a null
    // source would otherwise match it.
    return source != nullptr
           && (source == bankManager.get() || source == presetManager.get() || source == categoryManager.get());
}

//==============================================================================
void SubhostView::showManagerPage()
{
    // Order matters here: the scan comes first, then the list of visible names is built, then the
    // mode runs its search and adds its widgets, and the repaints come last.
    auto& p = *processor;
    p.scanBankPresetTag();

    // Captions of the switch row, then the mode switches.
    for (const int caption : { 5, 2, 3, 4, 0 })
        addChild (managerCaptions[(size_t) caption].get());
    for (int mode = 0; mode < 4; ++mode)
    {
        // Without dontSendNotification, setting the state would count as a click and reach
        // managerButtonClicked, which asks for yet another rebuild.
        managerModeButtons[(size_t) mode]->setToggleState (mode == managerMode, juce::dontSendNotification);
        addChild (managerModeButtons[(size_t) mode].get());
    }

    orderByDateToggle->setToggleState (p.orderByDate, juce::dontSendNotification);
    // Starts from the full list in the chosen order. The star filter below only drops names, so it
    // keeps that order.
    p.visiblePresetNames = p.orderByDate ? p.presetNamesByDate : p.presetNames;

    starredOnlyToggle->setToggleState (p.showStarredOnly, juce::dontSendNotification);
    if (p.showStarredOnly)
    {
        juce::StringArray starLines;
        // If there is no regular star file, starLines stays empty and the filter shows no presets
        // at all.
        if (isRegularFile (p.starFile))
            p.starFile.readLines (starLines);

        // Looked up, not searched: a bank may hold thousands of presets.
        const std::unordered_set<juce::String> stars (starLines.begin(), starLines.end());
        // A star line holds bank and preset together, so equal preset names in two banks are
        // starred separately. Preset "Soft" in bank "Keys" is looked up as "Keys||Soft"; the whole
        // line must match, including case.
        const auto bankPrefix = p.bankName + "||";

        // Refilled only while the filter is on; with it off, the list keeps what the last filtered
        // rebuild left in it.
        p.starredPresetNames.clear();
        for (const auto& name : p.visiblePresetNames)
            if (stars.count (bankPrefix + name) > 0)
                p.starredPresetNames.add (name);
        p.visiblePresetNames = p.starredPresetNames;
    }

    // Captions 6 to 12 belong to the preset buttons 0 to 6, so button 2 has caption 8. The folder
    // row continues with captions 13 to 15 further down.
    const auto addPresetCommands = [this]
    {
        for (int i = 0; i < 7; ++i)
        {
            addChild (managerCaptions[(size_t) (6 + i)].get());
            addChild (presetCommandButtons[(size_t) i].get());
        }
    };
    // The two category modes share this set of widgets and differ in the flags given to the panes:
    // searching puts the bank pane in select mode and the category pane in search mode. Both flags
    // are written on every call, so nothing is left over from the mode shown before.
    const auto addCategoryFrame = [this] (bool searching)
    {
        for (auto& heading : columnHeadings)
            addChild (heading.get());
        bankManager->selectMode = searching;
        addChild (bankManager.get());
        categoryManager->searchMode = searching;
        addChild (categoryManager.get());
        // Only separators 0 to 3 belong to the category frame; number 4 goes with the name search.
        for (int i = 0; i < 4; ++i)
            addChild (separators[(size_t) i].get());
        addChild (clearCategoryButton.get());
    };

    switch (managerMode)
    {
        case presetsMode:
            // The bank and preset panes are shared with other modes, so each case sets their flags
            // explicitly.
            bankManager->selectMode = false;
            addChild (bankManager.get());
            presetManager->resultMode = false;
            addChild (presetManager.get());
            addPresetCommands();
            addChild (managerCaptions[1].get());
            addChild (orderByDateToggle.get());
            addChild (starredOnlyToggle.get());
            break;

        case findMode:
            // The search runs again at every rebuild in this mode, before the panes are repainted,
            // so the results follow both the text and the current tag table.
            findPresetsByName();
            bankManager->selectMode = true;
            addChild (bankManager.get());
            presetManager->resultMode = true;
            addChild (presetManager.get());
            addChild (separators[4].get());
            addChild (searchCaption.get());
            // Restores the stored text silently: a notification would call managerLabelChanged and
            // start a rebuild in the middle of this one.
            searchField->setText (p.searchText, juce::dontSendNotification);
            addChild (searchField.get());
            addChild (searchButton.get());
            break;

        case setCategoryMode:
            addCategoryFrame (false);
            addPresetCommands();
            break;

        case searchCategoryMode:
            // Repeated on every rebuild of this mode, including the one that follows the clear
            // button.
            p.doSearchCategoryPreset ({});
            addCategoryFrame (true);
            break;

        default:
            break;
    }

    // The folder commands are outside the switch because every mode shows them.
    for (int i = 0; i < 3; ++i)
    {
        addChild (managerCaptions[(size_t) (13 + i)].get());
        addChild (folderCommandButtons[(size_t) i].get());
    }

    // The panes draw from the tables just rebuilt.
    bankManager->repaint();
    presetManager->repaint();
    categoryManager->repaint();
}

// Collects every record whose name contains the search text anywhere, ignoring case: "Pad" becomes
// "pad" and finds "Warm Pad 2". An empty text matches every preset. Results keep the order of the
// tag table.
void SubhostView::findPresetsByName()
{
    auto& p = *processor;
    // List and count are reset together and grow together, so searchResultCount stays equal to the
    // number of records in searchResults.
    p.searchResults.clear();
    p.searchResultCount = 0;
    const auto wanted = p.searchText.toLowerCase();

    for (int i = 0; i < p.presetTagTable.size(); ++i)
    {
        const auto& record = p.presetTagTable.getReference (i);

        // Tested before the text, so that neither an empty search nor one for "select" lists the
        // placeholder.
        if (record.presetName == placeholderPresetName)
            continue;

        // The names were lower-cased once, when their bank was read.
        if (wanted.isEmpty() || p.presetTagCache.lowerCaseName (p.presetTagTable, i).contains (wanted))
        {
            p.searchResults.add (record);
            ++p.searchResultCount;
        }
    }
}

//==============================================================================
bool SubhostView::managerButtonClicked (juce::Button* button)
{
    // Returns true once a click on one of this page's buttons has been dealt with, and false for a
    // button that is not its own. Most branches only store state; the rebuild at the end is what
    // makes the change visible.
    auto& p = *processor;

    for (int mode = 0; mode < 4; ++mode)
    {
        if (button != managerModeButtons[(size_t) mode].get())
            continue;

        // Makes the four switches act as a radio group. Clicking the switch that is already on
        // would toggle it off, so the clicked one is set again after all are cleared.
        for (auto& b : managerModeButtons)
            b->setToggleState (false, juce::dontSendNotification);
        button->setToggleState (true, juce::dontSendNotification);
        managerMode = mode;
        // Returns straight after this rebuild, so the one at the end of the method is not run as
        // well.
        showFrontGUI();
        return true;
    }

    if (button == starredOnlyToggle.get())
    {
        // Only the flag is stored; showManagerPage filters the names when the page is rebuilt.
        p.showStarredOnly = button->getToggleState();
    }
    else if (button == orderByDateToggle.get())
    {
        p.orderByDate = button->getToggleState();
    }
    else if (button == clearCategoryButton.get())
    {
        // The same button clears different things. While setting categories it zeroes the six tag
        // parameters, and while searching it empties only the search selection, leaving those
        // parameters alone.
        if (managerMode == setCategoryMode)
            for (int i = 0; i < 6; ++i)
                p.setParameter (PARAM_CATEGORY_TAGS + i, 0.0f);
        else if (managerMode == searchCategoryMode)
            p.searchTags.fill (0);
    }
    else if (button == searchButton.get())
    {
        // Stores the text only; findPresetsByName does the search during the rebuild below.
        p.searchText = searchField->getText();
    }
    else
    {
        using Command = void (SubhostView::*)();
        // Indexed by the button's layout slot: slot 0 is newPreset and slot 6 is savePreset. This
        // order, the layout slots and the loop bounds below have to change together, and the same
        // goes for folderCommands.
        static const Command presetCommands[] { &SubhostView::newPreset,   &SubhostView::renamePreset,
                                                &SubhostView::deletePreset, &SubhostView::copyPreset,
                                                &SubhostView::pastePreset, &SubhostView::loadPreset,
                                                &SubhostView::savePreset };
        static const Command folderCommands[] { &SubhostView::newFolder, &SubhostView::renameFolder,
                                                &SubhostView::deleteFolder };
        Command command = nullptr;

        for (int i = 0; i < 7; ++i)
            if (button == presetCommandButtons[(size_t) i].get())
                command = presetCommands[i];
        for (int i = 0; i < 3; ++i)
            if (button == folderCommandButtons[(size_t) i].get())
                command = folderCommands[i];

        // Not a button of this page: nothing has been changed, so no rebuild is needed.
        if (command == nullptr)
            return false;

        (this->*command)();
    }

    // Commands may have changed presets or folders, and the toggles changed what is listed, so the
    // page is derived anew in either case.
    showFrontGUI();
    return true;
}

void SubhostView::managerLabelChanged (juce::Label* label)
{
    // Labels of other pages report to the view too, such as the multi-control names, and must not
    // overwrite the search text.
    if (label == nullptr || label->getName() != searchFieldName)
        return;

    // Finishing an edit in the field starts the search by itself, without the search button.
    processor->searchText = label->getText();
    showFrontGUI();
}
