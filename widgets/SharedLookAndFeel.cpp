#include "widgets/SharedLookAndFeel.h"

#include "widgets/myLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace
{
    struct SharedState
    {
        std::unique_ptr<myLookAndFeel> look;
        int users = 0;
    };

    SharedState& shared()
    {
        static SharedState state;
        return state;
    }
}

SharedLookAndFeel::SharedLookAndFeel()
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto& state = shared();

    if (state.users++ == 0)
    {
        state.look = std::make_unique<myLookAndFeel>();
        state.look->setKaleonColours();
    }

    // Installed by every holder, so a view opened after something else took
    // the default over still draws with ours.
    juce::LookAndFeel::setDefaultLookAndFeel (state.look.get());
}

SharedLookAndFeel::~SharedLookAndFeel()
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto& state = shared();

    if (--state.users > 0)
        return;

    // JUCE keeps a pointer to its default look; deleting ours while it is
    // installed would leave every later component drawing with a dead one.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == state.look.get())
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    state.look.reset();
}

myLookAndFeel& SharedLookAndFeel::get() const
{
    return *shared().look;
}

int SharedLookAndFeel::getNumUsers()
{
    return shared().users;
}
