#include "layerui/PluginWindow.h"

#include "layers/HostedEditorWindows.h"
#include "platform/XErrorHandlerGuard.h"

#include <type_traits>

juce::Array<PluginWindow*, juce::CriticalSection> activePluginWindows;

namespace
{
    // Without a window manager there is no frame: a new window simply lies here,
    // clear of the corner of the screen.
    constexpr int windowLeft = 20, windowTop = 20;

    // The size the window takes until its editor becomes its content and the
    // window fits itself around it.
    constexpr int provisionalWidth = 400, provisionalHeight = 300;

    // Asks for synchronous drawing of the window: an instrument's editor draws
    // into its own native view and must not be composited behind our back.
    constexpr int synchronousRenderingFlag = juce::ComponentPeer::windowRequiresSynchronousCoreGraphicsRendering;

    int lastIndexShowing (const juce::AudioProcessor* instance)
    {
        for (int i = activePluginWindows.size(); --i >= 0;)
            if (activePluginWindows.getUnchecked (i)->plugin == instance)
                return i;

        return -1;
    }

    // The engine's view of these windows. It holds no state of its own and
    // is never torn down, so it stays usable for as long as the list does,
    // program exit included.
    class ListedWindows final : public HostedEditorWindows
    {
    public:
        bool isOpenFor (const juce::AudioProcessor* instance) override { return PluginWindow::hasWindowFor (instance); }
        void closeFor (const juce::AudioProcessor* instance) override { PluginWindow::closeWindowFor (instance); }
    };
    static_assert (std::is_trivially_destructible_v<ListedWindows>);

    // Installed by the windows' constructor rather than at start-up: the
    // engine is a static library, and an object file that nothing refers to
    // but a start-up registrar may be left out of the link.
    HostedEditorWindows& listedWindows()
    {
        static ListedWindows windows;
        return windows;
    }
}

PluginWindow::PluginWindow (const juce::String& title, juce::AudioProcessor* instance)
    : juce::DocumentWindow (title, juce::Colours::black,
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton),
      plugin (instance)
{
    HostedEditorWindows::install (&listedWindows());
}

PluginWindow::~PluginWindow() = default;

int PluginWindow::getDesktopWindowStyleFlags() const
{
    return juce::DocumentWindow::getDesktopWindowStyleFlags() | synchronousRenderingFlag;
}

void PluginWindow::closeButtonPressed()
{
    closeWindowFor (plugin);
}

//==============================================================================
bool PluginWindow::hasWindowFor (const juce::AudioProcessor* instance)
{
    if (instance == nullptr)
        return false;

    const juce::ScopedLock sl (activePluginWindows.getLock());
    return lastIndexShowing (instance) >= 0;
}

void PluginWindow::closeWindowFor (const juce::AudioProcessor* instance)
{
    if (! hasWindowFor (instance))
        return;

    PluginWindow* window = nullptr;

    {
        const juce::ScopedLock sl (activePluginWindows.getLock());
        const int index = lastIndexShowing (instance);

        if (index < 0)
            return;

        // Off the list before it goes, so that no reader meets a window that is
        // half deleted.
        window = activePluginWindows.removeAndReturn (index);
    }

    // Windows belong to the message thread; a host that restores a state on a
    // thread of its own waits for it here.
    const juce::MessageManagerLock messageThreadLock;
    delete window;
}

PluginWindow* PluginWindow::openFor (juce::AudioProcessor& instance)
{
    // The instrument may start a toolkit of its own as its editor is made and
    // as it opens inside the window, and that toolkit can take over the X
    // error handlers: each of those steps keeps the host's handlers in place.
    juce::AudioProcessorEditor* editor = nullptr;

    if (instance.hasEditor())
    {
        const XErrorHandlerGuard keepTheHostsXErrorHandlers;
        editor = instance.createEditorIfNeeded();
    }

    if (editor == nullptr)
        editor = new juce::GenericAudioProcessorEditor (instance);

    editor->setName (instance.getName());

    // The window goes on the desktop first; the instrument opens its editor
    // inside it as the editor becomes its content.
    auto* window = new PluginWindow (editor->getName(), &instance);
    window->setSize (provisionalWidth, provisionalHeight);
    window->setUsingNativeTitleBar (true);
    window->setTopLeftPosition (windowLeft, windowTop);
    window->setColour (juce::ResizableWindow::backgroundColourId, juce::Colours::black);
    // Set before the window is shown: changing it later makes the window anew,
    // and the instrument would open its editor a second time.
    window->setAlwaysOnTop (true);
    window->setVisible (true);

    {
        const XErrorHandlerGuard keepTheHostsXErrorHandlers;
        window->setContentOwned (editor, true);
        window->toFront (true);
    }

    activePluginWindows.add (window);
    return window;
}

void PluginWindow::toggleFor (juce::AudioProcessor* instance)
{
    if (instance == nullptr)
        return;

    if (hasWindowFor (instance))
    {
        closeWindowFor (instance);
        return;
    }

    openFor (*instance);
}
