#pragma once

// The front page the main view shows, stored as k / 10 (in the view parameter
// and the processor's current view) and read back truncated. The float forms
// are the ones the stored files and the host have always seen: 0.1f * k gives
// exactly 0.1f, 0.2f and 0.3f for the pages 1 to 3.

enum FrontPage : int
{
    layersPage = 0,
    effectsPage = 1,
    managerPage = 2,
    multiControlPage = 3
};

// The pages of a layer's strip, stored as k / 10 in the layer's page parameter
// like the front pages.
enum LayerPage : int
{
    rangePage = 0,      // key and velocity ranges, transpose
    zonePage = 1,       // trigger zones (the zone panel)
    easyPage = 2,       // Easy controls
    eqPage = 3,
    midiFilterPage = 4
};

// The page a stored value selects.
constexpr int pageOf (float v) noexcept
{
    return (int) (v * 10.0f);
}

// The stored value of page k.
constexpr float pageValue (int k) noexcept
{
    return 0.1f * (float) k;
}
