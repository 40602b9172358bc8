/*
 * Puts the standalone window together around one holder, which owns the processor, the player, the
 * devices and the settings that the functions here work on. The constructor builds the title bar,
 * then the holder, then the editor, and only then places the window, since the placement needs the
 * size the editor gives it. Button clicks lead to the settings dialog or to the File menu, and
 * changes from the device manager refresh the device label. Teardown and a reset share one order:
 * the player lets go of the processor, the editor is deleted, and the processor goes last.
 */
#include "standalone/StandaloneFilterWindow.h"

#include "platform/DialogService.h"
#include "processor/PluginProcessor.h"
#include "standalone/AudioSettingsLauncher.h"
#include "standalone/SessionCommands.h"
#include "standalone/WindowPlacement.h"
#include "widgets/myLabel2.h"

#include <optional>
#include <vector>

namespace
{
    const juce::Colour labelBackground (0xFFD2D2D2), labelText (0xFF505050);
    const int labelFontHeight = 12;
    // Stands for "nothing stored": when either coordinate reads -100, the window is centred on the
    // main screen.
    const int unsetPosition = -100;
}

StandaloneFilterWindow::StandaloneFilterWindow (const juce::String& title, juce::Colour backgroundColour,
                                                StandalonePluginHolder::DeviceTypeSetup deviceTypeSetup)
    : juce::DocumentWindow (title, backgroundColour,
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true)
{
    setUsingNativeTitleBar (false);
    // The false puts these buttons on the right, as the left end of the bar holds the File button.
    setTitleBarButtonsRequired (juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);

    const int h = getTitleBarHeight();

    deviceNameLabel = std::make_unique<myLabel2> (CRect (307, 5, 427, h - 2), " ---", labelBackground, labelText,
                                                  labelFontHeight, true);
    // The call names Component because ResizableWindow's debug builds warn about children added
    // beside the content component.
    Component::addAndMakeVisible (*deviceNameLabel);

    sessionNameLabel = std::make_unique<myLabel2> (CRect (75, 5, 195, h - 2), "Untitled", labelBackground, labelText,
                                                   labelFontHeight, true);
    Component::addAndMakeVisible (*sessionNameLabel);

    // Both buttons act when the mouse button goes down, as title-bar buttons do.
    fileButton.setName ("File");
    fileButton.setButtonText (TRANS ("File"));
    fileButton.addListener (this);
    fileButton.setTriggeredOnMouseDown (true);
    fileButton.setBounds (8, 4, 60, h - 6);
    Component::addAndMakeVisible (fileButton);

    setupButton.setName ("Setup");
    setupButton.setButtonText (TRANS ("Audio Setup"));
    setupButton.addListener (this);
    setupButton.setTriggeredOnMouseDown (true);
    // Only the size is set here; resized() gives the button its position.
    setupButton.setSize (100, h - 6);
    Component::addAndMakeVisible (setupButton);

    pluginHolder = std::make_unique<StandalonePluginHolder> (std::move (deviceTypeSetup));

    showEditor();
    placeOnScreen();
    showCurrentDeviceName();

    // Changes are delivered to changeListenerCallback(), which needs both the label and the
    // holder, so listening starts last.
    pluginHolder->deviceManager.addChangeListener (this);
}

StandaloneFilterWindow::~StandaloneFilterWindow()
{
    // Quitting with the settings dialog open: it listens to the device
    // manager, which goes with the holder below.
    delete settingsDialog.getComponent();

    if (pluginHolder != nullptr)
    {
        pluginHolder->deviceManager.removeChangeListener (this);

        if (pluginHolder->settings != nullptr)
        {
            // The position goes into the settings before the holder is reset, because the holder's
            // destructor does the last save.
            pluginHolder->settings->setValue ("windowX", getX());
            pluginHolder->settings->setValue ("windowY", getY());
        }

        // The audio thread must not run a processor whose editor and holder go next.
        pluginHolder->player.setProcessor (nullptr);
    }

    releaseEditor();
    pluginHolder.reset();

    sessionNameLabel.reset();
    deviceNameLabel.reset();
}

void StandaloneFilterWindow::showEditor()
{
    if (pluginHolder->processor == nullptr)
        return;

    // The window takes ownership of the editor, and the true makes it resize itself to fit.
    setContentOwned (pluginHolder->processor->createEditorIfNeeded(), true);
}

void StandaloneFilterWindow::placeOnScreen()
{
    auto* settings = pluginHolder->settings.get();
    const int x = settings != nullptr ? settings->getIntValue ("windowX", unsetPosition) : unsetPosition;
    const int y = settings != nullptr ? settings->getIntValue ("windowY", unsetPosition) : unsetPosition;

    std::optional<juce::Point<int>> stored;

    if (x != unsetPosition && y != unsetPosition)
        stored = juce::Point<int> (x, y);

    // The screens as they are now, the main one first: a monitor unplugged
    // since the last quit, or a larger scale, can leave the stored place out
    // of reach.
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    // WindowPlacement takes the first area as the main screen. With no display at all the list
    // stays empty, and the stored place or the origin is used.
    std::vector<juce::Rectangle<int>> usableAreas;

    if (const auto* main = displays.getPrimaryDisplay())
        usableAreas.push_back (main->userArea);

    for (const auto& display : displays.displays)
        if (! display.isMain)
            usableAreas.push_back (display.userArea);

    // On a 1920 x 1080 area at the origin, an 800 x 600 window opens at (560, 240) when nothing is
    // stored, and one stored at (1500, 900) is moved to (1120, 480).
    setTopLeftPosition (WindowPlacement::place (usableAreas, { getWidth(), getHeight() }, stored));
}

void StandaloneFilterWindow::releaseEditor()
{
    // The cast gives null when there is no content, so a second call does nothing.
    if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (getContentComponent()))
    {
        // The processor has to forget its active editor before the deletion, or
        // createEditorIfNeeded() would later hand out the deleted one.
        if (pluginHolder != nullptr && pluginHolder->processor != nullptr)
            pluginHolder->processor->editorBeingDeleted (editor);

        clearContentComponent();
    }
}

void StandaloneFilterWindow::resized()
{
    juce::DocumentWindow::resized();

    const int h = getTitleBarHeight();
    fileButton.setBounds (8, 4, 60, h - 6);
    setupButton.setBounds (200, 4, 100, h - 6);
}

void StandaloneFilterWindow::broughtToFront()
{
    juce::DocumentWindow::broughtToFront();

    // The first time the window goes up on the screen: the boxes open after
    // it, so above it, once this event has been handled.
    if (startNotices.hasEnded() || ! isShowing())
        return;

    // The safe pointer turns null if the window is deleted before the queued call runs.
    juce::MessageManager::callAsync ([window = juce::Component::SafePointer<StandaloneFilterWindow> (this)]
    {
        if (window != nullptr)
            window->startNotices.end();
    });
}

void StandaloneFilterWindow::closeButtonPressed()
{
    // Nothing is saved or deleted here; that is left to the destructors once the loop has ended.
    juce::MessageManager::getInstance()->stopDispatchLoop();
}

void StandaloneFilterWindow::showCurrentDeviceName()
{
    if (pluginHolder == nullptr)
        return;

    if (auto* device = pluginHolder->deviceManager.getCurrentAudioDevice())
        deviceNameLabel->setText (device->getName(), juce::dontSendNotification);
}

void StandaloneFilterWindow::changeListenerCallback (juce::ChangeBroadcaster*)
{
    showCurrentDeviceName();
}

void StandaloneFilterWindow::buttonClicked (juce::Button* button)
{
    // The component name is compared, not the button text, which changes with the translation.
    const auto name = button->getName();

    if (name == "Setup")
    {
        delete settingsDialog.getComponent(); // one dialog at a time
        settingsDialog = showAudioSettingsDialog (pluginHolder->deviceManager, this);
        showCurrentDeviceName();
    }
    else if (name == "File")
    {
        runFileMenu();
    }
}

void StandaloneFilterWindow::runFileMenu()
{
    juce::PopupMenu menu;
    menu.addItem (saveSessionId, TRANS ("Save session"));
    menu.addItem (loadSessionId, TRANS ("Load session"));
    menu.addSeparator();
    menu.addItem (resetId, TRANS ("Reset to default"));

    SessionCommands sessions (*pluginHolder);

    // The command ids start at 1, so a result of 0, JUCE's value for a dismissed menu, falls to
    // the default case.
    switch (DialogService::get().showPopupMenu (menu, &fileButton))
    {
        case saveSessionId: sessions.save(); break;
        case loadSessionId: sessions.load(); break;
        case resetId:       resetToDefault(); break;
        default:            break;
    }

    const auto& name = pluginHolder->sessionName;
    sessionNameLabel->setText (name.isNotEmpty() ? name : juce::String ("untitled"), juce::dontSendNotification);
}

void StandaloneFilterWindow::resetToDefault()
{
    auto& holder = *pluginHolder;

    // The player is detached first so that the audio thread is out of the processor before its
    // editor and then the processor itself are destroyed.
    holder.player.setProcessor (nullptr);
    releaseEditor();
    holder.destroyProcessor();

    if (holder.settings != nullptr)
    {
        holder.settings->removeValue ("filterState");
        // This only moves where the session choosers start; no file is created.
        holder.settings->setValue ("lastStateFile", holder.sessionsFolder.getChildFile ("default.ksess").getFullPathName());
    }

    holder.createProcessor();
    showEditor();
    // createProcessor() leaves the player without a processor, so the new one is attached here,
    // after its editor exists.
    holder.player.setProcessor (holder.processor.get());
}
