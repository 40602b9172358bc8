/*
 * Builds the back panel from the BackLayout table and carries out its clicks. The constructor
 * loads the images and makes the controls, but they become children, and so visible, in
 * updateView. buttonClicked sorts a click by the button's address and, failing that, by the
 * parameter number in its component ID. A plug-in scan runs on its own thread while a timer copies
 * the processor's status text to a label. The controller-map commands keep the processor's
 * currentZmrName and currentZmrFile in step, and currentMapFile relies on that pair.
 */
#include "layerui/BackScreenView.h"

#include "platform/FolderListing.h"

#include "editor/ViewLayout.h"
#include "layerui/BackLayout.h"
#include "params/ParameterIndex.h"
#include "platform/AtomicFile.h"
#include "platform/DialogService.h"
#include "platform/Dialogs.h"
#include "platform/SaveChooser.h"
#include "processor/PluginProcessor.h"
#include "processor/PresetPaths.h"
#include "widgets/myButton.h"
#include "widgets/myOnOff.h"

namespace
{
    // The dot is part of the value, which serves both the folder listing and the save chooser.
    const char* const zmrExtension = ".zmr";

    // A ZMR file's lines: a carriage return, a line feed or the pair ends a
    // line; the terminator of the last line does not start another.
    juce::StringArray zmrLines (const juce::String& text)
    {
        // Blank lines are kept, so a line's position survives: "a\r\rb" gives "a", "" and "b",
        // while "a\r\nb\r" gives just "a" and "b".
        juce::StringArray lines;
        juce::String current;
        auto p = text.getCharPointer();
        // True while characters have been read since the last terminator, which is how a last line
        // without a terminator still gets added.
        bool pending = false;

        while (! p.isEmpty())
        {
            const auto c = p.getAndAdvance();

            if (c == '\r' || c == '\n')
            {
                // Looking ahead at the end of the text is fine: p then points at the closing zero,
                // which is no line feed.
                if (c == '\r' && *p == '\n')
                    ++p;
                lines.add (current);
                current.clear();
                pending = false;
            }
            else
            {
                current += juce::String::charToString (c);
                pending = true;
            }
        }

        if (pending)
            lines.add (current);
        return lines;
    }
}

//==============================================================================
BackScreenView::RescanThread::RescanThread (PluginProcessor* owner)
    : juce::Thread ("Kaleon VST rescan"), processor (owner)
{
}

// Works on the scan thread, so the processor has to outlive it; the panel need not, because its
// destructor hands a running thread over.
void BackScreenView::RescanThread::run()
{
    if (processor != nullptr)
        processor->rescanPlugins (true);
}

//==============================================================================
std::vector<CBitmap::Request> BackScreenView::imageRequests (float scale)
{
    // The constructor takes these by position: 0 is the background, 1 the switch strip.
    return { { BackLayout::backgroundImage, scale }, { BackLayout::switchImage, scale } };
}

BackScreenView::BackScreenView (PluginProcessor* owner) : processor (owner)
{
    setName ("Back Panel View");

    // Without a processor or settings the scale keeps its default of 0.5. Images, bounds and fonts
    // are all made from this value here, so a size chosen later does not alter the controls of
    // this panel.
    if (processor != nullptr && processor->settings != nullptr)
        scale = ViewLayout::windowScaleFor (processor->settings->getDoubleValue ("scale"));

    const auto requests = imageRequests (scale);
    backgroundImage = std::make_unique<CBitmap> (requests[0]);
    switchImage = std::make_unique<CBitmap> (requests[1]);

    // Any name other than the background's gets the strip's size, so a third image in the table
    // would need a case of its own. Wrapping the name in a juce::String compares the text rather
    // than the pointers.
    const auto sizeOf = [this] (const char* name) -> juce::Point<int>
    {
        const auto& bitmap = juce::String (name) == BackLayout::backgroundImage ? *backgroundImage : *switchImage;
        return { bitmap.getWidth(), bitmap.getHeight() };
    };
    // The controls are handed the address of an image that switchImage owns. switchImage is
    // declared before them in the class, so it is destroyed after them.
    auto* strip = &switchImage->getImage();

    for (const auto& item : BackLayout::items())
    {
        const auto at = BackLayout::bounds (item, scale, sizeOf);
        const CRect rect (at);
        const auto slot = (size_t) item.slot;

        using BackLayout::Kind;
        switch (item.kind)
        {
            case Kind::toPluginView:
                // No images: it draws nothing and only takes the clicks that
                // no other control takes.
                toPluginViewButton = std::make_unique<juce::DrawableButton> ("to Plugin View",
                                                                             juce::DrawableButton::ImageFitted);
                toPluginViewButton->setBounds (at);
                toPluginViewButton->addListener (this);
                break;
            case Kind::blockToggle:
                // The four layers' parameters follow one another, so slot 2 stands for
                // PARAM_BLOCK_FREE_CC + 2.
                blockToggles[slot] = std::make_unique<myOnOff> (rect, this, PARAM_BLOCK_FREE_CC + item.slot, strip,
                                                                processor);
                break;
            case Kind::softClipToggle:
                softClipToggle = std::make_unique<myOnOff> (rect, this, PARAM_SOFT_CLIP, strip, processor);
                break;
            case Kind::scaleRadio:
                // All four radios carry the same parameter, which is why buttonClicked tells them
                // apart by address.
                scaleRadios[slot] = std::make_unique<myOnOff> (rect, this, PARAM_SCALE, strip, processor);
                break;
            case Kind::zmrMenu:
                // NO_TARGET marks a button without a parameter; its click is handled by address.
                zmrMenuButton = std::make_unique<myButton> (rect, this, NO_TARGET, strip, processor);
                break;
            case Kind::rescanButton:
                rescanButton = std::make_unique<myButton> (rect, this, NO_TARGET, strip, processor);
                break;
            case Kind::blockCaption:
                blockCaptions[slot] = makeLabel (at, item.text);
                break;
            case Kind::softClipCaption:
                softClipCaption = makeLabel (at, item.text);
                break;
            case Kind::scaleCaption:
                scaleCaptions[slot] = makeLabel (at, item.text);
                break;
            case Kind::zmrCaption:
                zmrCaption = makeLabel (at, item.text);
                break;
            case Kind::rescanCaption:
                rescanCaption = makeLabel (at, item.text);
                break;
            case Kind::statusLine:
                // Starts empty; timerCallback fills it from the processor's scanStatus.
                statusLabel = makeLabel (at, {});
                break;
            case Kind::versionLine:
                versionLabel = makeLabel (at, versionText (processor != nullptr && processor->multiOutputBuild));
                break;
        }
    }

    setSize (backgroundImage->getWidth(), backgroundImage->getHeight());

    // The switches start from their parameters; the radios start unlit until
    // the panel is shown.
    if (processor != nullptr)
    {
        // Any value but 0 counts as on. Without a notification the change does not come back
        // through buttonClicked as if the user had made it.
        for (auto& toggle : blockToggles)
            toggle->setToggleState (processor->getParameter (toggle->paramIndex) != 0.0f, juce::dontSendNotification);
        softClipToggle->setToggleState (processor->getParameter (PARAM_SOFT_CLIP) != 0.0f, juce::dontSendNotification);
    }

    // Every 50 ms, which bounds how late a new scan status appears.
    startTimer (50);
}

BackScreenView::~BackScreenView()
{
    stopTimer();

    // A running scan is never cut short from here: the processor takes the
    // thread over, lets the scan finish (or stops it between candidates when
    // it goes itself) and so the plug-in list file is always written whole.
    if (rescanThread != nullptr && rescanThread->isThreadRunning() && processor != nullptr)
        processor->keepScanThread (std::move (rescanThread));

    // Empty by now if the processor took the thread; otherwise this deletes the idle thread
    // object.
    rescanThread.reset();
    // The children belong to the unique_ptr members, so this detaches them without deleting them.
    removeAllChildren();
}

std::unique_ptr<juce::Label> BackScreenView::makeLabel (juce::Rectangle<int> at, const juce::String& text) const
{
    // The font takes the same 13 base pixels as the captions' height in the layout table and
    // scales them by the layout factor, so text and box grow together.
    const float f = ViewLayout::layoutFactor (scale);
    auto label = std::make_unique<juce::Label> (juce::String(), text);
    label->setBounds (at);
    label->setFont (juce::Font ((float) ViewLayout::scaled (13, f), juce::Font::bold));
    label->setColour (juce::Label::textColourId, juce::Colour (0xFF000000));
    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    // No border, so the text gets the full rectangle from the table; a label's default border
    // would take room from these low boxes.
    label->setBorderSize ({});
    return label;
}

juce::String BackScreenView::versionText (bool multiOutput)
{
    return juce::String (multiOutput ? "Velmorane KALEON MULTI   " : "Velmorane KALEON   ") + "Linux 64Bits "
           + "version " + "1.1.3" + juce::String::repeatedString (" ", 10);
}

float BackScreenView::storedScale() const
{
    // Reads the setting afresh instead of the scale member, which holds the size this panel was
    // built for. A missing, zero or negative value counts as 0.5.
    float stored = 0.0f;
    if (processor != nullptr && processor->settings != nullptr)
        stored = (float) processor->settings->getDoubleValue ("scale");
    return stored > 0.0f ? stored : 0.5f;
}

//==============================================================================
void BackScreenView::updateView()
{
    // Detaching everything first makes the order of the add calls below the stacking order: a
    // child added later lies in front, so the click area has to come first.
    removeAllChildren();
    repaint();

    const auto add = [this] (juce::Component* c)
    {
        if (c != nullptr)
            addAndMakeVisible (c);
    };

    add (toPluginViewButton.get());

    if (processor != nullptr)
    {
        // Read again on each showing, since a parameter can change while the panel is out of view.
        for (auto& toggle : blockToggles)
            toggle->setToggleState (processor->getParameter (toggle->paramIndex) != 0.0f, juce::dontSendNotification);
        softClipToggle->setToggleState (processor->getParameter (PARAM_SOFT_CLIP) != 0.0f, juce::dontSendNotification);
    }

    for (auto& toggle : blockToggles)
        add (toggle.get());
    add (softClipToggle.get());

    const float stored = storedScale();
    for (int r = 0; r < 4; ++r)
    {
        // An exact comparison is enough, as a float stored as a double narrows back to the same
        // float. A stored value that is none of the four leaves all radios unlit.
        scaleRadios[(size_t) r]->setToggleState (BackLayout::radioScale (r) == stored, juce::dontSendNotification);
        add (scaleRadios[(size_t) r].get());
    }

    for (auto& caption : scaleCaptions)
        add (caption.get());
    for (auto& caption : blockCaptions)
        add (caption.get());
    add (softClipCaption.get());
    add (rescanButton.get());
    add (rescanCaption.get());
    add (statusLabel.get());
    add (zmrMenuButton.get());
    add (zmrCaption.get());
    add (versionLabel.get());
}

void BackScreenView::paint (juce::Graphics& g)
{
    // Already made at the window scale.
    g.drawImageAt (backgroundImage->getImage(), 0, 0);
}

void BackScreenView::timerCallback()
{
    if (processor == nullptr)
        return;

    // The comparison keeps the controls from being added again on every tick. It also means that
    // the text a re-scan click puts here lasts until a tick finds scanStatus different.
    if (statusLabel->getText() != processor->scanStatus)
    {
        statusLabel->setText (processor->scanStatus, juce::dontSendNotification);
        updateView();
    }
}

//==============================================================================
void BackScreenView::buttonClicked (juce::Button* button)
{
    if (processor == nullptr || button == nullptr)
        return;

    // Taken before setScale runs, so the click is compared with the size in force until now.
    const float stored = storedScale();
    int radio = -1;
    for (int r = 0; r < 4; ++r)
        if (button == scaleRadios[(size_t) r].get())
            radio = r;

    if (radio >= 0)
    {
        const float chosen = BackLayout::radioScale (radio);

        if (chosen != stored)
        {
            processor->setScale (chosen);
            // Clearing all four before lighting the chosen one leaves a single radio lit.
            for (auto& r : scaleRadios)
                r->setToggleState (false, juce::dontSendNotification);
            scaleRadios[(size_t) radio]->setToggleState (true, juce::dontSendNotification);
            MessageBox();
            updateView();
            return;
        }

        // The click has toggled the lit radio off; the window size stays, so
        // does its radio, and nothing is written.
        button->setToggleState (true, juce::dontSendNotification);
        return;
    }

    if (button == toPluginViewButton.get())
    {
        // The message is delivered later from the message loop, so the listener does not swap
        // views inside this click.
        sendChangeMessage();
        return;
    }

    if (button == rescanButton.get())
    {
        // Shown before the thread starts, so the click has a visible answer at once.
        statusLabel->setText ("Scanning plug-ins", juce::dontSendNotification);
        updateView();
        startRescan();
        return;
    }

    if (button == zmrMenuButton.get())
    {
        runZmrMenu();
        return;
    }

    // What remains are the switches whose component ID is their parameter number. An ID that is no
    // number reads as 0 and is dropped by the test below.
    const int index = button->getComponentID().getIntValue();
    if (index > 0 && index != NO_TARGET)
        processor->setParameterNotifyingHostWithGesture (index, button->getToggleState() ? 1.0f : 0.0f);
}

void BackScreenView::startRescan()
{
    // One scan at a time: a click during a scan only shows the status.
    if (rescanThread != nullptr && rescanThread->isThreadRunning())
        return;

    // Reached with no thread or a finished one, so the old object can go before a new one takes
    // its place.
    rescanThread.reset();
    rescanThread = std::make_unique<RescanThread> (processor);
    rescanThread->startThread();
}

//==============================================================================
juce::Array<juce::File> BackScreenView::listZmrFiles() const
{
    if (processor == nullptr)
        return {};

    // The menu shows the maps by name.
    return filesWithExtension (processor->zmrFolder, zmrExtension);
}

void BackScreenView::runZmrMenu()
{
    // Listed once before the menu opens. The same array later turns the chosen id back into a
    // file, so a change in the folder meanwhile cannot shift the ids.
    const auto files = listZmrFiles();
    const auto current = currentMapFile (files);

    juce::PopupMenu menu;
    menu.addItem (clearZmrItem, "Clear ZMR");
    menu.addItem (saveZmrItem, "Save ZMR");
    menu.addItem (deleteZmrItem, "Delete ZMR");
    menu.addSeparator();

    // The ids start at 4, so files[2] has id 6, and choosing 6 gives index 2 again.
    for (int i = 0; i < files.size(); ++i)
        menu.addItem (firstZmrFileItem + i, files[i].getFileNameWithoutExtension(), true, files[i] == current);

    juce::Component::SafePointer<BackScreenView> alive (this);
    const int chosen = DialogService::get().showPopupMenu (menu, zmrMenuButton.get());

    // The menu is modal: a host may have closed the editor meanwhile.
    if (alive == nullptr)
        return;

    // A result that is no command and no listed file, such as 0, falls through and changes
    // nothing.
    if (chosen == clearZmrItem)
        clearZmr();
    else if (chosen == saveZmrItem)
        saveZmr();
    else if (chosen == deleteZmrItem)
        deleteZmr();
    else if (chosen >= firstZmrFileItem && chosen - firstZmrFileItem < files.size())
        loadZmr (files[chosen - firstZmrFileItem]);
}

juce::File BackScreenView::currentMapFile (const juce::Array<juce::File>& listed) const
{
    // Needs a processor; the menu commands get here through buttonClicked, which returns early
    // without one.
    const auto& name = processor->currentZmrName;
    if (name.isEmpty())
        return {};

    // The name decides. If the remembered file is called "b.zmr" but the name is "a.zmr", the file
    // is passed over and "a.zmr" is looked for in the list.
    if (processor->currentZmrFile.getFileName() == name)
        return processor->currentZmrFile;

    for (const auto& file : listed)
        if (file.getFileName() == name)
            return file;

    return {};
}

void BackScreenView::clearZmr()
{
    // Each entry of the map goes to 0.5, the value this command treats as cleared.
    for (int n = 0; n < NUM_ZMR_ENTRIES; ++n)
        processor->setParameter (PARAM_ZMR_MAP + n, 0.5f);

    // Name and file are reset together, so currentMapFile finds no current map afterwards.
    processor->currentZmrName = {};
    processor->currentZmrFile = juce::File();
}

void BackScreenView::saveZmr()
{
    // The chooser can outlast the panel, so the pointer is tested before any member is used again.
    juce::Component::SafePointer<BackScreenView> alive (this);
    const auto target = SaveChooser::choose ("Please select ZMR filename to save...",
                                             processor->zmrFolder.getChildFile ("default.zmr"), zmrExtension, "ZMR");
    if (alive == nullptr || target == juce::File())
        return;

    juce::Array<juce::String> lines;
    processor->getZMR (&lines);

    juce::String text;
    // Each line, the last included, ends in a carriage return. "x" and "y" become "x\ry\r", which
    // zmrLines reads back as the same two lines.
    for (const auto& line : lines)
        text << line << "\r";

    // Written as one step: a failed save leaves the old file whole, and the
    // current map keeps the name of the file it came from.
    if (! writeFileAtomically (target, text))
    {
        MessageString ("Could not save ZMR file: " + target.getFullPathName());
        return;
    }

    // The full file name with its extension, because currentMapFile compares it with getFileName.
    processor->currentZmrName = target.getFileName();
    processor->currentZmrFile = target;
}

void BackScreenView::deleteZmr()
{
    juce::Component::SafePointer<BackScreenView> alive (this);
    const bool confirmed = MessageStringCancel ("Delete ZMR   " + processor->currentZmrName + " ?");

    if (alive == nullptr || ! confirmed)
        return;

    // Only the file the current map came from or went to: a file of the same
    // name elsewhere is never touched.
    const auto file = currentMapFile (listZmrFiles());

    // The check comes first because juce's deleteFile also reports success for a file that does
    // not exist. If either step fails, the map and its name stay as they were.
    if (! PresetPaths::isRegularFile (file) || ! file.deleteFile())
        return;

    // Clears the map's values as well as its name, once the file is gone.
    clearZmr();
}

void BackScreenView::loadZmr (const juce::File& file)
{
    // Tested at the moment of loading, since the file may have gone while the menu was open; the
    // current map is then left alone.
    if (! PresetPaths::isRegularFile (file))
        return;

    auto lines = zmrLines (file.loadFileAsString());
    processor->setZMR (lines, lines.size());
    // Set as a pair, so the menu ticks this file next time and "Delete ZMR" acts on it.
    processor->currentZmrName = file.getFileName();
    processor->currentZmrFile = file;
}
