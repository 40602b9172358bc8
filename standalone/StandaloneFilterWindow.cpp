#include "standalone/StandaloneFilterWindow.h"

#include "platform/DialogService.h"
#include "processor/PluginProcessor.h"
#include "standalone/AudioSettingsLauncher.h"
#include "standalone/SessionCommands.h"
#include "widgets/myLabel2.h"

namespace
{
    const juce::Colour labelBackground (0xFFD2D2D2), labelText (0xFF505050);
    const int labelFontHeight = 12;
    const int unsetPosition = -100;
}

StandaloneFilterWindow::StandaloneFilterWindow (const juce::String& title, juce::Colour backgroundColour,
                                                StandalonePluginHolder::DeviceTypeSetup deviceTypeSetup)
    : juce::DocumentWindow (title, backgroundColour,
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true)
{
    setUsingNativeTitleBar (false);
    setTitleBarButtonsRequired (juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);

    const int h = getTitleBarHeight();

    deviceNameLabel = std::make_unique<myLabel2> (CRect (307, 5, 427, h - 2), " ---", labelBackground, labelText,
                                                  labelFontHeight, true);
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
    setupButton.setSize (100, h - 6);
    Component::addAndMakeVisible (setupButton);

    pluginHolder = std::make_unique<StandalonePluginHolder> (std::move (deviceTypeSetup));

    showEditor();
    placeOnScreen();
    showCurrentDeviceName();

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

    setContentOwned (pluginHolder->processor->createEditorIfNeeded(), true);
}

void StandaloneFilterWindow::placeOnScreen()
{
    auto* settings = pluginHolder->settings.get();
    const int x = settings != nullptr ? settings->getIntValue ("windowX", unsetPosition) : unsetPosition;
    const int y = settings != nullptr ? settings->getIntValue ("windowY", unsetPosition) : unsetPosition;

    if (x == unsetPosition || y == unsetPosition)
        centreWithSize (getWidth(), getHeight());
    else
        setBoundsConstrained ({ x, y, getWidth(), getHeight() });

    // A window larger than the screen (a large scale on a small screen),
    // centred or put where a smaller one was, would have its title bar, the
    // only way to move it, and the editor's header with the scale menu
    // partly or wholly off the screen. Wherever it does not fit, it starts
    // at the screen's edge instead; a window that fits stays where it is.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getBounds()))
    {
        const auto area = display->userArea;
        auto placed = getPosition();

        if (getWidth() > area.getWidth())
            placed.x = area.getX();

        if (getHeight() > area.getHeight())
            placed.y = area.getY();

        setTopLeftPosition (placed);
    }
}

void StandaloneFilterWindow::releaseEditor()
{
    if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (getContentComponent()))
    {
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

    juce::MessageManager::callAsync ([window = juce::Component::SafePointer<StandaloneFilterWindow> (this)]
    {
        if (window != nullptr)
            window->startNotices.end();
    });
}

void StandaloneFilterWindow::closeButtonPressed()
{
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

    holder.player.setProcessor (nullptr);
    releaseEditor();
    holder.destroyProcessor();

    if (holder.settings != nullptr)
    {
        holder.settings->removeValue ("filterState");
        holder.settings->setValue ("lastStateFile", holder.sessionsFolder.getChildFile ("default.ksess").getFullPathName());
    }

    holder.createProcessor();
    showEditor();
    holder.player.setProcessor (holder.processor.get());
}
