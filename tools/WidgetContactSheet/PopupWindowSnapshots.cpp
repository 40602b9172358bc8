#include "PopupWindowSnapshots.h"

#include <memory>

juce::Image PopupWindowSnapshots::snapshotOf (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), false, 1.0f);
}

juce::Component* PopupWindowSnapshots::findMenuWindow()
{
    // JUCE's menu window is a private class; it is the desktop component
    // named "menu".
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isVisible())
            return c;

    return nullptr;
}

juce::Image PopupWindowSnapshots::openedMenu (const juce::PopupMenu& menu, int highlightedItemId)
{
    auto shown = menu;
    const auto options = juce::PopupMenu::Options()
                             .withTargetScreenArea ({ 20, 20, 1, 1 })
                             .withInitiallySelectedItem (highlightedItemId);

    // The menu window is made and laid out before this returns; nothing
    // chosen is of interest, so no callback.
    shown.showMenuAsync (options);

    juce::Image picture;

    if (auto* window = findMenuWindow())
        picture = snapshotOf (*window);

    // The window goes away through the modal manager's asynchronous
    // callbacks: let them run before anything else is drawn.
    juce::PopupMenu::dismissAllActiveMenus();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    return picture;
}

juce::Image PopupWindowSnapshots::alertBox (juce::LookAndFeel& look, const juce::String& title,
                                            const juce::String& message, const juce::String& button1,
                                            const juce::String& button2, juce::MessageBoxIconType icon)
{
    std::unique_ptr<juce::AlertWindow> window (look.createAlertWindow (title, message, button1, button2, {}, icon, 2, nullptr));

    if (window == nullptr)
        return {};

    // The buttons are laid out as they are added; the window has its final
    // size now, though it has never been shown.
    return snapshotOf (*window);
}
