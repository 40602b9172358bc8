#pragma once

class myLookAndFeel;

// One myLookAndFeel for the whole process, shared by every main view that is
// open: each view holds one of these while it exists. The first holder makes
// the look, fills its colours and installs it as JUCE's default; later ones
// share it. JUCE's default is process-wide, so a host showing two Kaleon
// editors must not lose the look when one of them closes, and the look must
// not be deleted while it is still the default: the last holder to go puts
// JUCE's own default back and only then deletes it.
// Message thread only.
class SharedLookAndFeel
{
public:
    SharedLookAndFeel();
    ~SharedLookAndFeel();

    myLookAndFeel& get() const;

    // How many holders exist now (0 when no look is installed).
    static int getNumUsers();

private:
    SharedLookAndFeel (const SharedLookAndFeel&) = delete;
    SharedLookAndFeel& operator= (const SharedLookAndFeel&) = delete;
};
