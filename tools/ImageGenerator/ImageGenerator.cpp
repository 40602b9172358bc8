// Draws Kaleon's editor images: the page backgrounds, knob and fader filmstrips,
// switches, readouts, stars, the bitmap font and the instrument icons, all at
// the pixel sizes the editor expects (drawn for the largest window).
//
//   KaleonImageGenerator <folder>                         draw all images into <folder>
//   KaleonImageGenerator --contact-sheet <folder> <file>  put a sample of them on one sheet
//
// The images are flat-coloured on purpose and written as palette PNGs, so that
// the long filmstrips compress well: a palette frame is small enough for the
// compressor to find the previous frame's unchanged pixels.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

#include <png.h>

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include "platform/FileNames.h"
#include "widgets/ArtStyle.h"
#include "BackPageArt.h"
#include "FxPageArt.h"
#include "ManagerPageArt.h"
#include "MultiPageArt.h"
#include "PageArt.h"
#include "StripPageArt.h"

namespace
{
using juce::Colour;
using juce::Graphics;
using juce::Image;
using juce::Path;
using juce::PathStrokeType;
using juce::Rectangle;
using juce::String;

// Returns the colour of the first word found inside name, so a whole image name works as well as
// the bare colour. The map is walked in alphabetical order, blue before green and red before rose,
// which decides a name holding two of the words. A name with none of them gets amber.
Colour accentFor (const String& name)
{
    static const std::map<String, Colour> accents {
        { "turquoise", Colour (0xff2ec4b6) }, { "blue", Colour (0xff3d8bff) }, { "rose", Colour (0xffff6f91) },
        { "red", Colour (0xffe5484d) },       { "purple", Colour (0xff9b6cf0) }, { "green", Colour (0xff55c27a) },
    };

    for (const auto& [key, colour] : accents)
        if (name.contains (key))
            return colour;

    return Palette::amber;
}

Image blank (int w, int h)
{
    // The last argument clears the pixels to transparent, so whatever a drawing leaves untouched
    // stays see-through in the PNG.
    return Image (Image::ARGB, w, h, true);
}

// Stacks `frames` frames of w x h, frame i drawn by draw (g, i).
Image strip (int w, int h, int frames, const std::function<void (Graphics&, int)>& draw)
{
    // The frame count shows just in the height: knob frames of 94 rows make 137 x 94 = 12878 rows.
    // The image's entry in allJobs must give the same total, or drawAll rejects it.
    auto image = blank (w, h * frames);
    Graphics g (image);

    for (int i = 0; i < frames; ++i)
    {
        // Saved and restored for each frame, because setOrigin adds to the current origin and a
        // clip can only shrink. Without it frame 2 would start at h + 2h instead of 2h.
        Graphics::ScopedSaveState state (g);
        g.setOrigin (0, i * h);
        // Keeps a stroke or a halo that leaves its frame from showing up as stray pixels in the
        // next one.
        g.reduceClipRegion (0, 0, w, h);
        draw (g, i);
    }

    return image;
}

Image twoFrames (int w, int frameHeight, const std::function<void (Graphics&, Rectangle<float>, bool on)>& draw)
{
    // Frame 0 is drawn with on false and frame 1 with on true, so the finished image is twice
    // frameHeight tall.
    return strip (w, frameHeight, 2, [&] (Graphics& g, int i) {
        draw (g, Rectangle<float> (0.0f, 0.0f, (float) w, (float) frameHeight), i == 1);
    });
}

//==============================================================================
// Knobs: 137 frames, the pointer travelling from -135 to +135 degrees. A pan
// knob's ring lights from the top, so its middle frame shows the centre.
constexpr float knobStart = -0.75f * juce::MathConstants<float>::pi;
// Angles are in radians, 0 at the top and growing clockwise, as addCentredArc takes them. The
// sweep is 270 degrees, so position 0.5 lands at 0, straight up.
constexpr float knobEnd = 0.75f * juce::MathConstants<float>::pi;

// position runs from 0 to 1. The radii and the ring and pointer widths are fractions of size,
// while thin edges are fixed in pixels. The parts are painted from back to front: dots, track, lit
// arc, centre tick, knob, pointer. In another order the track would cover the lit arc or the body
// would hide the pointer.
void drawKnob (Graphics& g, float size, float position, Colour accent, bool centred, bool scaleMarks)
{
    const float c = size * 0.5f;
    const float ringRadius = size * 0.425f;
    const float ringWidth = size * 0.055f;
    const float angle = knobStart + position * (knobEnd - knobStart);

    if (scaleMarks)
    {
        g.setColour (Palette::textDim);
        for (int i = 0; i <= 10; ++i)
        {
            // Eleven dots, 27 degrees apart, from one end of the sweep to the other.
            const float a = knobStart + (float) i / 10.0f * (knobEnd - knobStart);
            const float r = size * 0.485f;
            // The sine for x and the negative cosine for y turn a clockwise angle from the top
            // into screen coordinates, where y grows downwards; the pointer uses the same pair.
            // Taking off 1.0 centres the 2-pixel dot on its point.
            g.fillEllipse (c + r * std::sin (a) - 1.0f, c - r * std::cos (a) - 1.0f, 2.0f, 2.0f);
        }
    }

    Path track;
    track.addCentredArc (c, c, ringRadius, ringRadius, 0.0f, knobStart, knobEnd, true);
    g.setColour (Palette::track);
    g.strokePath (track, PathStrokeType (ringWidth, PathStrokeType::curved, PathStrokeType::rounded));

    const float from = centred ? 0.0f : knobStart;
    // An arc of no length with rounded ends would still leave a dot, so the neutral frame skips
    // it. One frame step is 270 / 136 degrees, about 0.035 radians and well above 0.01, so in a
    // 137-frame strip just frame 0 of a plain knob or frame 68 of a centred one goes without an
    // arc.
    if (std::abs (angle - from) > 0.01f)
    {
        Path value;
        // A centred knob's angle can lie on either side of the top, so the smaller angle is passed
        // first: at position 0.25 the arc runs from -67.5 degrees to 0.
        value.addCentredArc (c, c, ringRadius, ringRadius, 0.0f, juce::jmin (from, angle), juce::jmax (from, angle), true);
        g.setColour (accent);
        g.strokePath (value, PathStrokeType (ringWidth, PathStrokeType::curved, PathStrokeType::rounded));
    }

    if (centred)
    {
        g.setColour (Palette::textDim);
        // At size 94 the tick spans about 0.5 to 4.2 pixels from the top, just outside the ring,
        // whose outer edge is at about 4.5.
        g.fillRect (c - 1.0f, size * 0.005f, 2.0f, size * 0.04f);
    }

    const float body = size * 0.33f;
    g.setColour (Palette::knobEdge);
    g.fillEllipse (c - body - 1.5f, c - body - 1.5f, 2.0f * body + 3.0f, 2.0f * body + 3.0f);
    g.setColour (Palette::knobBody);
    g.fillEllipse (c - body, c - body, 2.0f * body, 2.0f * body);
    const float face = body * 0.82f;
    g.setColour (Palette::knobFace);
    g.fillEllipse (c - face, c - face, 2.0f * face, 2.0f * face);

    // The pointer runs from 30 to 88 percent of the body's radius, so it ends past the face, which
    // stops at 82 percent, and stays on the body. It takes the same angle as the lit arc, which
    // keeps the two in step.
    const float inner = body * 0.3f;
    const float outer = body * 0.88f;
    g.setColour (Palette::pointer);
    g.drawLine (c + inner * std::sin (angle), c - inner * std::cos (angle),
                c + outer * std::sin (angle), c - outer * std::cos (angle), size * 0.045f);
}

Image knobStrip (Colour accent, bool centred, bool scaleMarks)
{
    // An odd count gives the strip an exact middle: frame 68 has position 68 / 136 = 0.5, where a
    // pan knob points straight up with no arc lit.
    constexpr int frames = 137;
    constexpr int size = 94;
    return strip (size, size, frames, [&] (Graphics& g, int i) {
        drawKnob (g, (float) size, (float) i / (float) (frames - 1), accent, centred, scaleMarks);
    });
}

//==============================================================================
// Faders: a slot with a scale and a cap. A pan fader lights from its middle.
void drawFaderCap (Graphics& g, Rectangle<float> cap, Colour accent)
{
    g.setColour (Palette::knobEdge);
    g.fillRoundedRectangle (cap, 4.0f);
    g.setColour (Palette::knobBody);
    g.fillRoundedRectangle (cap.reduced (1.5f), 3.0f);
    g.setColour (Palette::knobFace);
    // A narrow highlight: the cap is first inset by 12 and 30 percent, then cut to 14 percent of
    // its height, so it lies 30 to 44 percent of the way down, above the accent line in the
    // middle.
    g.fillRect (cap.reduced (cap.getWidth() * 0.12f, cap.getHeight() * 0.3f).withHeight (cap.getHeight() * 0.14f));
    g.setColour (accent);
    g.fillRect (cap.withSizeKeepingCentre (cap.getWidth() - 8.0f, 2.0f));
}

void drawFader (Graphics& g, float w, float h, float position, Colour accent, bool centred)
{
    const float capW = w * 0.62f;
    const float capH = std::round (h * 0.11f);
    // top and bottom are positions of the cap's centre, chosen so that the whole cap stays 4
    // pixels inside the frame. At h = 338 the cap is round (37.18) = 37 high, top is 22.5 and
    // bottom is 315.5, a travel of 293 pixels.
    const float top = 4.0f + capH * 0.5f;
    const float bottom = h - 4.0f - capH * 0.5f;
    // Screen y grows downwards, so position 0 gives bottom and position 1 gives top.
    const float y = bottom - position * (bottom - top);
    const float cx = w * 0.5f;

    g.setColour (Palette::textDim.withAlpha (0.7f));
    for (int i = 0; i <= 10; ++i)
    {
        // Rounded to whole pixels so that the one-pixel marks stay sharp. Marks 0, 5 and 10 are
        // the longer ones.
        const float ty = std::round (bottom - (float) i / 10.0f * (bottom - top));
        const float len = (i % 5 == 0) ? w * 0.14f : w * 0.08f;
        g.fillRect (cx - capW * 0.5f - len + 2.0f, ty, len, 1.0f);
        g.fillRect (cx + capW * 0.5f - 2.0f, ty, len, 1.0f);
    }

    const auto slot = Rectangle<float> (cx - 4.0f, top - 2.0f, 8.0f, bottom - top + 4.0f);
    g.setColour (Palette::wellEdge);
    g.fillRoundedRectangle (slot.expanded (1.0f), 4.0f);
    g.setColour (Palette::well);
    g.fillRoundedRectangle (slot, 4.0f);

    // The lit bar starts at the bottom, or at the middle for a pan fader, where y may lie above or
    // below it. The jmin and abs that follow cover both cases, since a rectangle needs its upper
    // edge and a positive height.
    const float from = centred ? (top + bottom) * 0.5f : bottom;
    g.setColour (accent);
    g.fillRect (Rectangle<float> (cx - 2.0f, juce::jmin (from, y), 4.0f, std::abs (from - y)));

    // Painted last so that the cap hides the end of the lit bar.
    drawFaderCap (g, Rectangle<float> (cx - capW * 0.5f, y - capH * 0.5f, capW, capH), accent);
}

Image faderStrip (int w, int h, int frames, Colour accent, bool centred)
{
    // Dividing by frames - 1 makes the first position 0 and the last exactly 1, so frames has to
    // be at least 2.
    return strip (w, h, frames, [&] (Graphics& g, int i) {
        drawFader (g, (float) w, (float) h, (float) i / (float) (frames - 1), accent, centred);
    });
}

//==============================================================================
// Two-frame controls: upper frame off (up), lower frame on (pressed).
void drawButtonBody (Graphics& g, Rectangle<float> r, bool on)
{
    // The lower limits keep the shape readable on the smallest switches: a body of 8 x 8 gets a
    // corner of 1.5 instead of 0.96 and an edge of 1 pixel instead of 0.4.
    const float corner = juce::jmax (1.5f, r.getHeight() * 0.12f);
    g.setColour (on ? Palette::knobEdge.brighter (0.15f) : Palette::panelEdge);
    g.fillRoundedRectangle (r, corner);
    g.setColour (on ? Palette::knobBody : Palette::panelInner);
    g.fillRoundedRectangle (r.reduced (juce::jmax (1.0f, r.getWidth() * 0.05f)), corner * 0.8f);
}

Image ledSwitch (int w, int frameHeight, Colour led, float ledSize)
{
    return twoFrames (w, frameHeight, [&] (Graphics& g, Rectangle<float> r, bool on) {
        const auto body = r.reduced (r.getWidth() * 0.1f);
        drawButtonBody (g, body, on);
        // ledSize is a fraction of the body, not of the frame: a 40-pixel frame has a body of 32,
        // and 0.42 gives a dot of about 13.4 pixels. The halo adds a quarter of that on each side
        // and is painted before the dot, so it shows around it.
        const auto dot = body.withSizeKeepingCentre (body.getWidth() * ledSize, body.getHeight() * ledSize);
        if (on)
        {
            g.setColour (led.withAlpha (0.35f));
            g.fillEllipse (dot.expanded (dot.getWidth() * 0.25f));
        }
        g.setColour (on ? led : Palette::ledOff);
        g.fillEllipse (dot);
    });
}

Image arrowSwitch (int w, int frameHeight, bool left)
{
    return twoFrames (w, frameHeight, [&] (Graphics& g, Rectangle<float> r, bool on) {
        const auto a = r.reduced (r.getWidth() * 0.28f, r.getHeight() * 0.25f);
        Path p;
        // The first two corners are the ends of the upright edge and the third is the tip at half
        // height; the two branches differ just in which side has the tip.
        if (left)
            p.addTriangle (a.getRight(), a.getY(), a.getRight(), a.getBottom(), a.getX(), a.getCentreY());
        else
            p.addTriangle (a.getX(), a.getY(), a.getX(), a.getBottom(), a.getRight(), a.getCentreY());
        g.setColour (on ? Palette::amber : Palette::textDim);
        g.fillPath (p);
    });
}

Path starPath (Rectangle<float> r)
{
    Path p;
    // The smaller side sets the radius, so the star keeps its proportions in a frame that is not
    // square.
    const float outer = juce::jmin (r.getWidth(), r.getHeight()) * 0.48f;
    // A star with one point up reaches a full radius above its centre but about 0.81 of it below,
    // so it is moved down a little to look centred.
    p.addStar (r.getCentre().translated (0.0f, outer * 0.06f), 5, outer * 0.45f, outer, 0.0f);
    return p;
}

Image star (Colour fill, Colour edge)
{
    auto image = blank (32, 36);
    Graphics g (image);
    // The inset leaves room for the outline, half of whose width falls outside the path.
    const auto p = starPath (Rectangle<float> (0.0f, 0.0f, 32.0f, 36.0f).reduced (2.0f));
    g.setColour (fill);
    g.fillPath (p);
    g.setColour (edge);
    g.strokePath (p, PathStrokeType (1.2f, PathStrokeType::curved, PathStrokeType::rounded));
    return image;
}

Image starSwitch (Colour onColour)
{
    return twoFrames (32, 36, [&] (Graphics& g, Rectangle<float> r, bool on) {
        const auto p = starPath (r.reduced (3.0f));
        // Off leaves the star hollow. The outline that follows is drawn in both frames, so the
        // shape does not jump when the switch turns.
        if (on)
        {
            g.setColour (onColour);
            g.fillPath (p);
        }
        g.setColour (on ? onColour.brighter (0.3f) : Palette::textDim);
        g.strokePath (p, PathStrokeType (1.5f, PathStrokeType::curved, PathStrokeType::rounded));
    });
}

// How a key reads: a page key is dim until it is lit; a push key (tap tempo)
// shows its upper frame whenever it is not held, so it reads bright in both,
// like any control that works; a greyed key does nothing.
enum class KeyLook { page, push, greyed };

// bodyWidth: the key's visible width from the left edge, the rest of the frame
// left clear (0: the whole frame).
Image textKey (int w, int frameHeight, const String& text, float fontHeight, KeyLook look, int bodyWidth = 0)
{
    // A greyed key looks the same in both frames: each use of on in this drawing is paired with a
    // test of greyed.
    const bool greyed = look == KeyLook::greyed;
    return twoFrames (w, frameHeight, [&] (Graphics& g, Rectangle<float> r, bool on) {
        // Narrows the local r, so the body, the bar and the text all stay in the left part. The
        // 200-pixel page keys pass 132, which leaves 68 clear columns on the right.
        if (bodyWidth > 0)
            r = r.withWidth ((float) bodyWidth);
        const auto body = r.reduced (r.getHeight() * 0.06f);
        drawButtonBody (g, body, on && ! greyed);
        if (on && ! greyed)
        {
            g.setColour (Palette::amber);
            // The lamp bar is the bottom 16 percent of the body less its lowest 6 percent, with a
            // fifth cut from each side. In a 64-row frame the body is about 56.3 high, so the bar
            // is about 5.6 high and floats 3.4 above the body's edge.
            g.fillRect (body.reduced (body.getWidth() * 0.2f, 0.0f).removeFromBottom (body.getHeight() * 0.16f).withTrimmedBottom (body.getHeight() * 0.06f));
        }
        const bool bright = (on && ! greyed) || look == KeyLook::push;
        // greyed is tested first and wins. After that a push key is bright in both frames and a
        // page key just in its lower one.
        g.setColour (greyed ? Palette::ledOff : (bright ? Palette::textLight : Palette::textDim));
        g.setFont (boldFont (fontHeight));
        g.drawFittedText (text, body.toNearestInt(), juce::Justification::centred, 1, 0.8f);
    });
}

// Icon buttons of 128 rows: a symbol drawn by `symbol` in each 64-row frame.
Image iconButton (int w, const std::function<void (Graphics&, Rectangle<float>, Colour, bool)>& symbol, Colour onColour)
{
    // The frame height is fixed here, so an image made this way has to be listed with 128 rows.
    // The symbol gets the body less 22 percent of its height on each side, about 11 pixels.
    return twoFrames (w, 64, [&] (Graphics& g, Rectangle<float> r, bool on) {
        const auto body = r.reduced (4.0f, 6.0f);
        drawButtonBody (g, body, on);
        symbol (g, body.reduced (body.getHeight() * 0.22f), on ? onColour : Palette::textDim, on);
    });
}

// The unnamed bool is there because iconButton passes the on state to its symbol; the shape is the
// same in both frames and the colour alone changes. Sizes are taken from the height, so a wider
// button does not stretch the note.
void noteSymbol (Graphics& g, Rectangle<float> r, Colour colour, bool)
{
    const float s = r.getHeight();
    const float cx = r.getCentreX();
    g.setColour (colour);
    g.fillEllipse (cx - s * 0.42f, r.getBottom() - s * 0.32f, s * 0.42f, s * 0.32f);
    g.fillRect (cx - s * 0.04f, r.getY(), s * 0.08f, s * 0.86f);
    Path flag;
    flag.startNewSubPath (cx, r.getY());
    flag.quadraticTo (cx + s * 0.35f, r.getY() + s * 0.1f, cx + s * 0.3f, r.getY() + s * 0.42f);
    g.strokePath (flag, PathStrokeType (s * 0.08f));
}

void muteSymbol (Graphics& g, Rectangle<float> r, Colour colour, bool)
{
    const float s = r.getHeight();
    // Centres a square of side s in r. The speaker fills its left 45 percent, and the cross,
    // centred at 78 percent with arms of 16, spans 62 to 94 percent, so the two stay apart.
    const float x = r.getCentreX() - s * 0.5f;
    Path speaker;
    speaker.startNewSubPath (x, r.getY() + s * 0.35f);
    speaker.lineTo (x + s * 0.2f, r.getY() + s * 0.35f);
    speaker.lineTo (x + s * 0.45f, r.getY() + s * 0.1f);
    speaker.lineTo (x + s * 0.45f, r.getY() + s * 0.9f);
    speaker.lineTo (x + s * 0.2f, r.getY() + s * 0.65f);
    speaker.lineTo (x, r.getY() + s * 0.65f);
    speaker.closeSubPath();
    g.setColour (colour);
    g.fillPath (speaker);
    const float cx = x + s * 0.78f;
    const float cy = r.getCentreY();
    const float d = s * 0.16f;
    g.drawLine (cx - d, cy - d, cx + d, cy + d, s * 0.08f);
    g.drawLine (cx - d, cy + d, cx + d, cy - d, s * 0.08f);
}

void guideSymbol (Graphics& g, Rectangle<float> r, Colour colour, bool)
{
    // The width is taken from the height, so the book keeps its proportions whatever the button's
    // width.
    const auto book = r.withSizeKeepingCentre (r.getHeight() * 0.8f, r.getHeight());
    g.setColour (colour);
    g.drawRoundedRectangle (book.reduced (1.0f), 2.0f, 2.0f);
    g.setFont (boldFont (r.getHeight() * 0.75f));
    g.drawText ("?", book.toNearestInt(), juce::Justification::centred, false);
}

//==============================================================================
// Flat single-frame pieces.
Image readout (int w, int h)
{
    auto image = blank (w, h);
    Graphics g (image);
    const auto r = Rectangle<float> (0.0f, 0.0f, (float) w, (float) h);
    g.setColour (Palette::wellEdge);
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (Palette::well);
    g.fillRoundedRectangle (r.reduced (1.5f), 3.0f);
    g.setColour (Colour (0xff15181c));
    // A one-pixel line just inside the upper edge, shortened by 4 pixels at each end to clear the
    // rounded corners.
    g.fillRect (r.reduced (4.0f, 0.0f).withY (2.0f).withHeight (1.0f));
    return image;
}

Image menuButton (Colour lines)
{
    auto image = blank (32, 32);
    Graphics g (image);
    g.setColour (Palette::panelEdge);
    g.fillEllipse (1.0f, 1.0f, 30.0f, 30.0f);
    g.setColour (Palette::panelInner);
    g.fillEllipse (2.5f, 2.5f, 27.0f, 27.0f);
    g.setColour (lines);
    for (int i = 0; i < 3; ++i)
        g.fillRoundedRectangle (9.0f, 10.0f + 5.0f * (float) i, 14.0f, 2.5f, 1.0f);
    return image;
}

Image eqLine (Colour colour)
{
    auto image = blank (1, 82);
    for (int y = 0; y < 82; ++y)
    {
        // The line fades at both ends: rows 0 and 1 are held at an alpha of 0.15, row 5 has 0.5,
        // and rows 10 to 71 are opaque.
        const float edge = juce::jmin ((float) y, (float) (81 - y)) / 10.0f;
        image.setPixelAt (0, y, colour.withAlpha (juce::jlimit (0.15f, 1.0f, edge)));
    }
    return image;
}

Image separationLine (int w, int h)
{
    auto image = blank (w, h);
    Graphics g (image);
    // The longer side decides the direction, and a square counts as horizontal. The dark line lies
    // just before the middle and the light one just after it, which gives the engraved look.
    const bool vertical = h > w;
    const float mid = (float) (vertical ? w : h) * 0.5f;
    g.setColour (Palette::engravedDark);
    if (vertical)
        g.fillRect (mid - 1.0f, 0.0f, 1.0f, (float) h);
    else
        g.fillRect (0.0f, mid - 1.0f, (float) w, 1.0f);
    g.setColour (Palette::engravedLight);
    if (vertical)
        g.fillRect (mid, 0.0f, 1.0f, (float) h);
    else
        g.fillRect (0.0f, mid, (float) w, 1.0f);
    return image;
}

Image faderCap()
{
    auto image = blank (52, 38);
    Graphics g (image);
    drawFaderCap (g, Rectangle<float> (1.0f, 1.0f, 50.0f, 36.0f), Palette::amber);
    return image;
}

Image capHandleBackground()
{
    auto image = blank (52, 188);
    Graphics g (image);
    const auto slot = Rectangle<float> (22.0f, 4.0f, 8.0f, 180.0f);
    g.setColour (Palette::textDim.withAlpha (0.7f));
    for (int i = 0; i <= 10; ++i)
    {
        // Eleven marks 17.2 apart run from row 8 to row 180, inside the slot's 4 to 184.
        const float y = std::round (8.0f + (float) i * 17.2f);
        g.fillRect (6.0f, y, (i % 5 == 0) ? 10.0f : 6.0f, 1.0f);
        g.fillRect (36.0f, y, (i % 5 == 0) ? 10.0f : 6.0f, 1.0f);
    }
    g.setColour (Palette::wellEdge);
    g.fillRoundedRectangle (slot.expanded (1.0f), 4.0f);
    g.setColour (Palette::well);
    g.fillRoundedRectangle (slot, 4.0f);
    return image;
}

Image panel (int w, int h, const String& title, Colour accent)
{
    auto image = blank (w, h);
    Graphics g (image);
    const auto r = Rectangle<float> (0.0f, 0.0f, (float) w, (float) h);
    g.setColour (Palette::panelEdge);
    g.fillRoundedRectangle (r, 10.0f);
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (r.reduced (2.0f), 9.0f);
    // The band takes a fifth of the height but at most 40 pixels: 282 rows give 40 and 139 rows
    // give 27.8. The title's font follows the band, so it shrinks along with a low panel.
    const float band = juce::jmin (40.0f, (float) h * 0.2f);
    g.setColour (Palette::panelInner);
    // Cut by 8 more pixels at each side so that the band's square corners stay clear of the
    // panel's rounded ones.
    g.fillRect (r.reduced (2.0f).withHeight (band).withTrimmedLeft (8.0f).withTrimmedRight (8.0f).translated (0.0f, 6.0f));
    g.setColour (accent);
    g.fillRect (14.0f, 6.0f + band - 3.0f, 60.0f, 3.0f);
    if (title.isNotEmpty())
    {
        g.setColour (Palette::textDim);
        g.setFont (boldFont (band * 0.55f));
        g.drawText (title, Rectangle<float> (16.0f, 6.0f, (float) w * 0.5f, band).toNearestInt(),
                    juce::Justification::centredLeft, false);
    }
    return image;
}

// The plain page: a dark working area below a header band, left open, because
// the layer strips cover it from edge to edge and a frame would only peek out
// below them.
Image pageBackground (const String& title, bool standalone)
{
    // Both numbers must equal the size listed for the pages in allJobs, since drawAll refuses an
    // image of another size.
    constexpr int w = 2220;
    constexpr int h = 1572;
    auto image = blank (w, h);
    Graphics g (image);
    g.setGradientFill (juce::ColourGradient (Palette::backgroundTop, 0.0f, 0.0f, Palette::backgroundBottom, 0.0f, (float) h, false));
    g.fillAll();

    // The header band that carries the title.
    g.setColour (Palette::header);
    g.fillRect (0, 0, w, 200);
    g.setColour (Palette::panelEdge);
    g.fillRect (0, 200, w, 2);
    g.setColour (Palette::amber);
    g.fillRect (1620, 60, 6, 80);

    g.setColour (Palette::textLight);
    g.setFont (boldFont (64.0f));
    g.drawText ("KALEON", 1650, 50, 500, 70, juce::Justification::centredLeft, false);
    g.setColour (Palette::textDim);
    g.setFont (boldFont (30.0f));
    g.drawText (title + (standalone ? "" : "  MULTI-OUT"), 1652, 110, 540, 40, juce::Justification::centredLeft, false);
    return image;
}

// Declared ahead because the page drawings hand it to the art classes, while its body needs
// allJobs, which comes after them. Calling allJobs from inside a running job does not loop: it
// just builds the list and draws nothing.
juce::Point<int> imageSize (const char* name);

// The back panel: its sections framed around the panel's controls.
Image backPageBackground()
{
    auto image = blank (2220, 1572);
    Graphics g (image);
    // The art class asks imageSize for the widgets' sizes, so it follows the entries in allJobs: a
    // new size there can move or widen the cards on this page.
    BackPageArt (imageSize).draw (g, image.getBounds());
    return image;
}

// A layer page's background: the strip draws it at the page's place.
Image layerPagePanel (int page)
{
    auto image = blank (1300, 282);
    Graphics g (image);
    StripPageArt (imageSize).drawPage (g, page);
    return image;
}

// A front page: the plain page with the header strip's panels and captions,
// placed around the header controls as the view places them.
Image frontPageBackground (const String& title, bool standalone)
{
    // The plain page comes first and the art classes then paint over it in the same image, so
    // their order decides what ends up on top.
    auto image = pageBackground (title, standalone);
    Graphics g (image);
    PageArt (imageSize).draw (g, title, standalone);
    // The title doubles as the selector, so these strings have to match the pages table in allJobs
    // letter for letter. A title changed in one place alone would still give the page and its
    // header, but without the art that belongs to it.
    if (title == "MANAGER")
        ManagerPageArt (imageSize).draw (g);
    if (title == "EFFECTS")
        FxPageArt (imageSize).draw (g);
    if (title == "MULTI CONTROL")
        MultiPageArt (imageSize).draw (g);
    // The layer strips stand over every front page but the manager's.
    if (title != "MANAGER")
        StripPageArt (imageSize).drawHeaders (g, title == "LAYERS");
    return image;
}

//==============================================================================
// Bitmap font: 40 glyphs, one under the other, white with alpha; the widgets
// tint them. No glyph for "9" or the space.
const char* const glyphAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678-_.+/";

Image fontStrip (int cellWidth, int cellHeight, float fontHeight, float inkWidth)
{
    // The count is the length of glyphAlphabet: 26 letters, the digits 0 to 8 and 5 signs. Frame i
    // holds character i, so moving a character moves its frame, and adding one means changing this
    // count and the heights listed in allJobs.
    return strip (cellWidth, cellHeight, 40, [&] (Graphics& g, int i) {
        auto font = boldFont (fontHeight);
        const String glyph = String::charToString ((juce::juce_wchar) glyphAlphabet[i]);
        const float natural = font.getStringWidthFloat (glyph);
        // A glyph wider than inkWidth is squeezed sideways to fit: one of 20 pixels with an ink
        // width of 15 is drawn at 0.75 of its width. Narrower ones keep their shape, and the
        // height is the same either way.
        if (natural > inkWidth)
            font.setHorizontalScale (inkWidth / natural);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText (glyph, 0, 0, cellWidth, cellHeight, juce::Justification::centred, false);
    });
}

//==============================================================================
// Instrument icons: a rounded tile in the family's colour with a simple emblem
// and the instrument's short name. The gray set is the same, desaturated.
struct IconStyle
{
    const char* key;   // name between "ico_" and "_png"
    const char* label; // short name on the tile
    float hue;         // 0..1
    int emblem;        // 0 circle, 1 triangle, 2 wave, 3 bars, 4 diamond, 5 rings
};

// The key serves both for the image names made in allJobs and for the search in findIconStyle, so
// it has to be unique: with two equal keys the second row's style would not be reached.
const IconStyle iconStyles[] = {
    { "tarvel", "TV", 0.58f, 0 },       { "tarvel2", "TV2", 0.58f, 5 },    { "ossel", "OS", 0.08f, 2 },
    { "ossel_2", "OS2", 0.08f, 3 },     { "ossel_3", "OS3", 0.08f, 4 },    { "ossel_le", "OLE", 0.11f, 0 },
    { "marauk", "MK", 0.0f, 1 },        { "marauk2", "MK2", 0.0f, 3 },     { "marauk3", "MK3", 0.0f, 5 },
    { "marauk_pl", "MPL", 0.95f, 2 },   { "thudra", "TH", 0.33f, 3 },      { "thudra_bd", "TBD", 0.3f, 0 },
    { "thudra2", "TH2", 0.36f, 1 },     { "brusk", "BR", 0.75f, 4 },       { "brusk2", "BR2", 0.75f, 2 },
    { "brusk_kick", "BK", 0.72f, 0 },   { "brusk_kick2", "BK2", 0.72f, 5 }, { "brusk_kick_ii", "BKII", 0.69f, 3 },
    { "tq", "TQ", 0.5f, 4 },            { "ldv", "LD", 0.16f, 1 },         { "ldv2", "LD2", 0.16f, 2 },
    { "fen2", "F2", 0.46f, 5 },         { "fen2x", "F2X", 0.44f, 3 },      { "quillo", "QL", 0.86f, 0 },
    { "zep", "ZP", 0.62f, 2 },          { "zep2", "ZP2", 0.64f, 1 },       { "tetrin", "TT", 0.53f, 3 },
    { "tetrin_ii", "TT2", 0.55f, 4 },   { "ceranth3", "CE3", 0.04f, 5 },   { "strumvex", "SV", 0.2f, 2 },
    { "modrix", "MX", 0.8f, 1 },        { "twangel", "TW", 0.13f, 0 },
};

// Compares the whole key, so "tarvel" does not match "tarvel2". The result points into the
// constant table and is not to be freed; nullptr means an unknown key.
const IconStyle* findIconStyle (const String& key)
{
    for (const auto& style : iconStyles)
        if (key == style.key)
            return &style;
    return nullptr;
}

void drawEmblem (Graphics& g, Rectangle<float> r, int emblem, Colour colour)
{
    g.setColour (colour);
    const auto c = r.getCentre();
    // Half the width is the unit for the shapes, so they scale with r, while the line widths of 3
    // and 4 pixels do not.
    const float s = r.getWidth() * 0.5f;
    switch (emblem)
    {
        case 0: g.drawEllipse (r.withSizeKeepingCentre (s * 1.6f, s * 1.6f), 4.0f); break;
        case 1:
        {
            Path p;
            p.addTriangle (c.x, c.y - s * 0.85f, c.x + s * 0.8f, c.y + s * 0.6f, c.x - s * 0.8f, c.y + s * 0.6f);
            g.strokePath (p, PathStrokeType (4.0f, PathStrokeType::mitered));
            break;
        }
        case 2:
        {
            Path p;
            p.startNewSubPath (c.x - s * 0.9f, c.y);
            for (int i = 1; i <= 40; ++i)
            {
                const float t = (float) i / 40.0f;
                // One and a half waves made of 40 short lines. The sine is subtracted because y
                // grows downwards, so the first hump points up.
                p.lineTo (c.x - s * 0.9f + t * s * 1.8f, c.y - std::sin (t * juce::MathConstants<float>::twoPi * 1.5f) * s * 0.45f);
            }
            g.strokePath (p, PathStrokeType (4.0f, PathStrokeType::curved, PathStrokeType::rounded));
            break;
        }
        case 3:
            for (int i = 0; i < 5; ++i)
            {
                // (i * 3) % 5 gives 0, 3, 1, 4, 2, so the bars have the uneven heights 0.4, 1.3,
                // 0.7, 1.6 and 1.0 times s. Each top is the common base line less the bar's
                // height.
                const float bh = s * (0.4f + 0.3f * (float) ((i * 3) % 5));
                g.fillRect (c.x - s * 0.8f + (float) i * s * 0.34f, c.y + s * 0.7f - bh, s * 0.2f, bh);
            }
            break;
        case 4:
        {
            Path p;
            p.addQuadrilateral (c.x, c.y - s * 0.85f, c.x + s * 0.7f, c.y, c.x, c.y + s * 0.85f, c.x - s * 0.7f, c.y);
            g.strokePath (p, PathStrokeType (4.0f));
            break;
        }
        // Emblem 5 has no case of its own and lands here, as would a number outside the list.
        default:
            g.drawEllipse (r.withSizeKeepingCentre (s * 1.7f, s * 1.7f), 3.0f);
            g.drawEllipse (r.withSizeKeepingCentre (s * 1.0f, s * 1.0f), 3.0f);
            break;
    }
}

Image instrumentIcon (const String& key, int size, bool gray)
{
    // A key without a style still gives an icon: hue 0, the circle, and the key's first two
    // letters in capitals.
    const auto* style = findIconStyle (key);
    const auto tile = Colour::fromHSV (style != nullptr ? style->hue : 0.0f, 0.62f, 0.62f, 1.0f);

    auto image = blank (size, size);
    {
        // The inner block ends the context's life before the pixels are changed below, because a
        // context may hold back drawing until it is destroyed.
        Graphics g (image);
        const auto r = Rectangle<float> (0.0f, 0.0f, (float) size, (float) size).reduced (3.0f);
        g.setColour (tile.darker (0.6f));
        g.fillRoundedRectangle (r, 16.0f);
        g.setColour (tile);
        g.fillRoundedRectangle (r.reduced (3.0f), 14.0f);
        drawEmblem (g, r.reduced (14.0f), style != nullptr ? style->emblem : 0, tile.brighter (0.45f));
        g.setColour (juce::Colours::white);
        const String label = style != nullptr ? style->label : key.toUpperCase().substring (0, 2);
        // Labels of four letters, such as "BKII", get the smaller font so that they take up less
        // of the tile's width.
        auto font = boldFont (label.length() > 3 ? 26.0f : 32.0f);
        g.setFont (font);
        g.drawText (label, r.toNearestInt(), juce::Justification::centred, false);
    }

    if (gray)
    {
        image.desaturate();
        // Makes the gray icon slightly translucent as well: an alpha of 255 becomes about 217.
        image.multiplyAllAlphas (0.85f);
    }
    return image;
}

//==============================================================================
// The image list: every name with the drawing that makes it.
struct Job
{
    // Ends in "_png". drawAll swaps those four characters for the file extension, and imageSize
    // finds an entry by this same text.
    String name;
    // The promised size in pixels, over all frames. imageSize hands it out without drawing
    // anything, and drawAll compares it with the finished image.
    int width;
    int height;
    // Kept as a function so that building the list stays cheap, which matters because imageSize
    // builds it anew for each lookup. It runs after allJobs has returned, so it must capture its
    // values by copy.
    std::function<Image()> draw;
};

std::vector<Job> allJobs()
{
    std::vector<Job> jobs;
    auto add = [&] (const String& name, int w, int h, std::function<Image()> draw) {
        jobs.push_back ({ name, w, h, std::move (draw) });
    };

    const std::pair<const char*, const char*> pages[] = {
        { "kaleon_mcp2", "MULTI CONTROL" }, { "kaleon_fx2", "EFFECTS" },    { "kaleon_manager2", "MANAGER" },
        { "kaleon_ez_edit2", "LAYERS" },
    };
    for (const auto& [base, title] : pages)
    {
        // Copied into a named variable because a lambda could not capture a structured binding
        // before C++20; the loops further down do the same.
        const String t (title);
        add (String (base) + "_standalone_png", 2220, 1572, [t] { return frontPageBackground (t, true); });
        add (String (base) + "_png", 2220, 1572, [t] { return frontPageBackground (t, false); });
    }
    add ("kaleon_back_png", 2220, 1572, [] { return backPageBackground(); });

    for (const auto& style : iconStyles)
    {
        const String key (style.key);
        add ("ico_" + key + "_png", 108, 108, [key] { return instrumentIcon (key, 108, false); });
        // One gray icon is 109 pixels where the others are 108. graySize goes into both the entry
        // and the drawing, so the two agree.
        const int graySize = key == "tarvel2" ? 109 : 108;
        add ("ico_gray_" + key + "_png", graySize, graySize, [key, graySize] { return instrumentIcon (key, graySize, true); });
    }

    for (const char* colour : { "turquoise", "blue", "rose", "red", "purple", "green" })
    {
        const auto accent = accentFor (colour);
        // The height is 137 frames of 94 rows. The two flags are centred and scaleMarks: the pan
        // knobs light from the top, and the dots appear on the "big_" knobs alone.
        add (String ("small_knob_vol_") + colour + "_png", 94, 12878, [accent] { return knobStrip (accent, false, false); });
        add (String ("small_knob_pan_") + colour + "_png", 94, 12878, [accent] { return knobStrip (accent, true, false); });
    }
    add ("small_knobs_vol__137_frames_png", 94, 12878, [] { return knobStrip (Palette::amber, false, false); });
    add ("small_knobs_pan__137_frames_png", 94, 12878, [] { return knobStrip (Palette::amber, true, false); });
    add ("big_volume__137_frames_png", 94, 12878, [] { return knobStrip (Palette::amber, false, true); });
    add ("big_pan__137_frames_png", 94, 12878, [] { return knobStrip (Palette::amber, true, true); });

    // 142 frames of 338 rows make 47996.
    add ("big_fader_142_frames_png", 114, 47996, [] { return faderStrip (114, 338, 142, Palette::amber, false); });
    add ("big_fader_pan_142_frames_png", 114, 47996, [] { return faderStrip (114, 338, 142, Palette::amber, true); });
    // Despite the 81 in its name this strip has 82 frames: 82 x 196 = 16072 rows.
    add ("fader_81_frames_png", 56, 16072, [] { return faderStrip (56, 196, 82, Palette::amber, false); });

    // The backgrounds of the layer pages, drawn around the strip's controls.
    const std::pair<const char*, int> layerPanels[] = {
        { "panel_synth_png", 0 }, { "panel_thudra_clean_png", 1 }, { "panel_eq_png", 3 }, { "panel_midicc_png", 4 },
    };
    // The number is the page handed to StripPageArt::drawPage. The list goes from 1 to 3, so no
    // panel is made for page 2.
    for (const auto& [name, page] : layerPanels)
    {
        const int p = page;
        add (name, 1300, 282, [p] { return layerPagePanel (p); });
    }

    const std::pair<const char*, const char*> panels[] = {
        { "panel_eq_org_png", "EQUALIZER" }, { "panel_midicc_org_png", "MIDI" },
    };
    for (const auto& [name, title] : panels)
    {
        const String n (name);
        const String t (title);
        // Both names in this list contain "_org" and so get orange; amber is for a name without
        // it.
        const auto accent = n.contains ("_org") ? Palette::orange : Palette::amber;
        add (n, 1300, 282, [t, accent] { return panel (1300, 282, t, accent); });
    }
    // With an empty title the band and its accent bar are still drawn, just without text.
    add ("paneleasy_png", 516, 139, [] { return panel (516, 139, "", Palette::amber); });

    const std::pair<const char*, const char*> keys[] = {
        { "key_layers_png", "LAYERS" }, { "key_fx_png", "FX" },     { "key_manager_png", "MANAGER" }, { "key_mcp_short_png", "MCP" },
        { "key_edit_png", "EDIT" },     { "key_orig_png", "ORIG" }, { "key_help_png", "HELP" },
    };
    // The header places these keys closer together than their 200-pixel
    // frames: each key shows in the frame's left 132 pixels, so that
    // neighbours stand apart instead of on top of one another.
    for (const auto& [name, text] : keys)
    {
        const String t (text);
        add (name, 200, 128, [t] { return textKey (200, 64, t, 24.0f, KeyLook::page, 132); });
    }

    const std::tuple<const char*, int, int> readouts[] = {
        { "readout30_png", 60, 32 },   { "readout30x_png", 64, 32 },   { "readout60_png", 120, 32 },
        { "readout80_png", 156, 32 },  { "readout120_png", 240, 32 },  { "readout160_png", 320, 32 },
        { "lcdmulti120x31_png", 240, 62 },
    };
    for (const auto& [name, w, h] : readouts)
    {
        const int rw = w;
        const int rh = h;
        add (name, rw, rh, [rw, rh] { return readout (rw, rh); });
    }

    const std::tuple<const char*, Colour, Colour> stars[] = {
        { "star_grey_png", Colour (0xff5e636b), Colour (0xff7d848f) },  { "star_grey1_png", Colour (0xff4b5058), Colour (0xff6a717b) },
        { "star_grey2_png", Colour (0xff7a7f88), Colour (0xff9aa0a9) }, { "star_black_png", Colour (0xff15171a), Colour (0xff5e636b) },
        { "star_blue_png", Colour (0xff3d8bff), Colour (0xff8cbaff) },  { "star_yellow_png", Colour (0xfff2c230), Colour (0xffffe08a) },
        { "star_creme_png", Colour (0xfff1e2b8), Colour (0xfffff6dc) },
    };
    for (const auto& [name, fill, edge] : stars)
    {
        const auto f = fill;
        const auto e = edge;
        add (name, 32, 36, [f, e] { return star (f, e); });
    }

    add ("switch_star_png", 32, 72, [] { return starSwitch (Colour (0xfff1e2b8)); });
    add ("switch_star_black_png", 32, 72, [] { return starSwitch (Colour (0xff5e636b)); });
    add ("switch_star_yellow_png", 32, 72, [] { return starSwitch (Colour (0xfff2c230)); });

    // The listed height is twice the frame height passed to ledSwitch, one frame for off and one
    // for on. The last number is the dot's share of the body.
    add ("switch_png", 40, 80, [] { return ledSwitch (40, 40, Palette::amber, 0.42f); });
    add ("switch_small_png", 40, 80, [] { return ledSwitch (40, 40, Palette::amber, 0.3f); });
    add ("switch_normal_png", 20, 40, [] { return ledSwitch (20, 20, Palette::amber, 0.45f); });
    add ("switch_org_png", 20, 40, [] { return ledSwitch (20, 20, Palette::orange, 0.45f); });
    add ("switch_small_orange_png", 20, 40, [] { return ledSwitch (20, 20, Palette::orange, 0.35f); });
    add ("small_switch_png", 20, 40, [] { return ledSwitch (20, 20, Palette::amber, 0.35f); });
    add ("small_switchold_png", 20, 40, [] { return ledSwitch (20, 20, Colour (0xff55c27a), 0.35f); });
    add ("small_switch2_png", 32, 64, [] { return ledSwitch (32, 32, Palette::amber, 0.4f); });
    add ("small_switch_org_png", 10, 20, [] { return ledSwitch (10, 10, Palette::orange, 0.5f); });
    add ("arrowmidleft_png", 20, 40, [] { return arrowSwitch (20, 20, true); });
    add ("arrowmidright_png", 20, 40, [] { return arrowSwitch (20, 20, false); });
    add ("arrowbigleft_png", 22, 44, [] { return arrowSwitch (22, 22, true); });
    add ("arrowbigright_png", 22, 44, [] { return arrowSwitch (22, 22, false); });

    add ("menucontrolbutton_png", 32, 32, [] { return menuButton (Palette::textLight); });
    add ("menucontrolbuttonpink_png", 32, 32, [] { return menuButton (Palette::pink); });
    // As tall as the key's face allows, so that it still reads in the smallest window.
    add ("tap_button_png", 122, 56, [] { return textKey (122, 28, "TAP", 22.0f, KeyLook::push); });
    // Has the size and lettering of the working key, so a view can swap one for the other in the
    // same place.
    add ("tap_button_greyed_out_png", 122, 56, [] { return textKey (122, 28, "TAP", 22.0f, KeyLook::greyed); });

    add ("eqbluelinebitmap_png", 1, 82, [] { return eqLine (accentFor ("blue")); });
    add ("eqgreenlinebitmap_png", 1, 82, [] { return eqLine (accentFor ("green")); });
    add ("eqredlinebitmap_png", 1, 82, [] { return eqLine (accentFor ("red")); });

    add ("cap_png", 52, 38, [] { return faderCap(); });
    add ("cap__handle_background_png", 52, 188, [] { return capHandleBackground(); });

    // 40 glyphs of 24 rows make 960, and 40 of 18 rows make 720 for the second strip. Ink widths
    // of 15 in a 24-pixel cell and 14 in a 22-pixel cell leave some space between letters set cell
    // by cell.
    add ("label_text_strip_png", 24, 960, [] { return fontStrip (24, 24, 21.0f, 15.0f); });
    add ("text_strip_a_png", 22, 720, [] { return fontStrip (22, 18, 16.0f, 14.0f); });

    add ("icons_note1_png", 56, 128, [] { return iconButton (56, noteSymbol, Palette::amber); });
    add ("icons_mute1_png", 58, 128, [] { return iconButton (58, muteSymbol, accentFor ("red")); });
    add ("icons_user_guide2_png", 68, 128, [] { return iconButton (68, guideSymbol, Palette::amber); });

    add ("vertical_separation_line_panels_png", 5, 100, [] { return separationLine (5, 100); });
    add ("horizontal_separation_line_panels_png", 200, 5, [] { return separationLine (200, 5); });

    return jobs;
}

// The size this generator draws an image at, found by the name the view asks
// for: lower case, with spaces and dots as "_".
juce::Point<int> imageSize (const char* name)
{
    // The characters of the two strings pair up by position, so a space and a dot each become one
    // underscore: "Big fader 142 frames.png" turns into "big_fader_142_frames_png".
    const auto wanted = String (name).toLowerCase().replaceCharacters (" .", "__");
    for (const auto& job : allJobs())
        if (job.name == wanted)
            return { job.width, job.height };
    // An unknown name is reported on the error stream and gets an empty size; the caller carries
    // on with a width and height of 0.
    std::fprintf (stderr, "no image %s to size the header art by\n", name);
    return {};
}

//==============================================================================
// PNG output. Images with at most 256 colours are written with an exact
// palette; others get the 256 most used colours, each pixel taking the nearest.
std::uint32_t straightRGBA (juce::PixelARGB p)
{
    // A fully transparent pixel shows no colour, so they all become 0 and share one palette entry.
    if (p.getAlpha() == 0)
        return 0;
    // JUCE keeps these pixels multiplied by their alpha, while PNG stores straight colours. p is a
    // copy, so the image is not changed. The result has red in the top byte and alpha in the
    // lowest, the order writePalettePng takes apart.
    p.unpremultiply();
    return (std::uint32_t) p.getRed() << 24 | (std::uint32_t) p.getGreen() << 16 | (std::uint32_t) p.getBlue() << 8 | p.getAlpha();
}

// Adds up the squared differences of the four bytes, with alpha counting as much as a colour. The
// largest sum, 4 x 255 x 255 = 260100, fits an int, and no root is taken because the results are
// just compared with each other.
int colourDistance (std::uint32_t a, std::uint32_t b)
{
    int total = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int d = (int) ((a >> shift) & 0xff) - (int) ((b >> shift) & 0xff);
        total += d * d;
    }
    return total;
}

// Counts the colours, picks the palette, gives each colour an index and then writes the file.
// Returns false if the file cannot be opened, libpng reports an error or closing fails; a failed
// write can leave a partial file behind.
bool writePalettePng (const Image& source, const juce::File& file)
{
    const int w = source.getWidth();
    const int h = source.getHeight();
    const Image::BitmapData pixels (source, Image::BitmapData::readOnly);

    std::vector<std::uint32_t> rgba ((size_t) w * (size_t) h);
    std::unordered_map<std::uint32_t, int> counts;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto c = straightRGBA (pixels.getPixelColour (x, y).getPixelARGB());
            rgba[(size_t) y * (size_t) w + (size_t) x] = c;
            ++counts[c];
        }

    std::vector<std::pair<int, std::uint32_t>> byUse;
    for (const auto& [colour, count] : counts)
        byUse.push_back ({ count, colour });
    std::sort (byUse.begin(), byUse.end(), [] (const auto& a, const auto& b) {
        // Equal counts are ordered by the colour's value, because the hash map has no fixed order.
        // The same picture therefore gives the same palette each time.
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    // A palette index is one byte, so 256 is the most that can be addressed.
    if (byUse.size() > 256)
        byUse.resize (256);

    // Translucent entries first keep the transparency chunk short.
    std::vector<std::uint32_t> palette;
    for (const auto& entry : byUse)
        palette.push_back (entry.second);
    // The stable sort keeps the most used colours first within the translucent group and within
    // the opaque one.
    std::stable_sort (palette.begin(), palette.end(), [] (std::uint32_t a, std::uint32_t b) {
        return (a & 0xff) < 255 && (b & 0xff) == 255;
    });

    std::unordered_map<std::uint32_t, png_byte> indexOf;
    for (size_t i = 0; i < palette.size(); ++i)
        indexOf[palette[i]] = (png_byte) i;
    // A colour that missed the palette gets the index of the nearest entry, and on a tie the
    // earlier entry stays. The search runs once per distinct colour, not per pixel, and does
    // nothing for an image of up to 256 colours.
    for (const auto& [colour, count] : counts)
    {
        juce::ignoreUnused (count);
        if (indexOf.count (colour) != 0)
            continue;
        size_t best = 0;
        for (size_t i = 1; i < palette.size(); ++i)
            if (colourDistance (colour, palette[i]) < colourDistance (colour, palette[best]))
                best = i;
        indexOf[colour] = (png_byte) best;
    }

    std::vector<png_color> plte;
    std::vector<png_byte> trns;
    for (auto c : palette)
    {
        plte.push_back ({ (png_byte) (c >> 24), (png_byte) (c >> 16), (png_byte) (c >> 8) });
        // Entry i of trns belongs to palette entry i, which holds because the translucent colours
        // were sorted to the front. Entries past the end count as opaque: 3 translucent colours
        // among 200 need just 3 bytes.
        if ((c & 0xff) < 255)
            trns.push_back ((png_byte) (c & 0xff));
    }

    std::vector<png_byte> indices (rgba.size());
    // Each pixel's colour was counted above and has an index by now, so the lookup does not add
    // entries.
    for (size_t i = 0; i < rgba.size(); ++i)
        indices[i] = indexOf[rgba[i]];

    FILE* out = std::fopen (file.getFullPathName().toRawUTF8(), "wb");
    if (out == nullptr)
        return false;

    auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    auto* info = png_create_info_struct (png);
    // libpng reports an error by jumping back to this point, where its structs and the file are
    // released. The vectors are built before it on purpose: jumping over the destruction of a C++
    // object is undefined, so keep new objects with destructors out of the lines that follow.
    if (setjmp (png_jmpbuf (png)))
    {
        png_destroy_write_struct (&png, &info);
        std::fclose (out);
        return false;
    }

    png_init_io (png, out);
    png_set_compression_level (png, 9);
    // A depth of 8 bits means one byte per pixel, which is how indices is laid out, so a row can
    // be passed as a pointer into it.
    png_set_IHDR (png, info, (png_uint_32) w, (png_uint_32) h, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                  PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE (png, info, plte.data(), (int) plte.size());
    // An opaque image has nothing to list here, so the chunk is left out. Like the palette, it has
    // to be set before png_write_info.
    if (! trns.empty())
        png_set_tRNS (png, info, trns.data(), (int) trns.size(), nullptr);
    png_write_info (png, info);
    for (int y = 0; y < h; ++y)
        png_write_row (png, indices.data() + (size_t) y * (size_t) w);
    png_write_end (png, info);
    png_destroy_write_struct (&png, &info);
    // Closing writes out what is still buffered, so a full disk may show up just here; its result
    // therefore decides whether the image counts as written.
    return std::fclose (out) == 0;
}

int drawAll (const juce::File& folder)
{
    // A folder that already exists counts as success, so the images can be drawn again over the
    // old ones.
    if (! folder.createDirectory())
    {
        std::fprintf (stderr, "Cannot create %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    const auto jobs = allJobs();
    int failures = 0;
    juce::int64 total = 0;

    for (const auto& job : jobs)
    {
        const auto image = job.draw();
        // "switch_png" becomes "switch.png".
        const auto file = folder.getChildFile (job.name.dropLastCharacters (4) + ".png");

        // The size is tested before the write, so an image of the wrong size does not reach the
        // disk. A failure is counted and the loop goes on, so one run reports them all.
        if (image.getWidth() != job.width || image.getHeight() != job.height || ! writePalettePng (image, file))
        {
            std::fprintf (stderr, "%s: could not draw or write at %d x %d\n", job.name.toRawUTF8(), job.width, job.height);
            ++failures;
            continue;
        }
        total += file.getSize();
    }

    std::printf ("%d images, %lld bytes in %s\n", (int) jobs.size() - failures, (long long) total,
                 folder.getFullPathName().toRawUTF8());
    return failures == 0 ? 0 : 1;
}

//==============================================================================
// A sample of the images on one sheet, for looking at them together.
int contactSheet (const juce::File& folder, const juce::File& target)
{
    // Reads the files drawAll has written, under their names with ".png", so the folder has to be
    // filled by an earlier run.
    auto load = [&] (const char* name) { return juce::ImageFileFormat::loadFrom (folder.getChildFile (name)); };

    auto sheet = Image (Image::ARGB, 1400, 900, true);
    Graphics g (sheet);
    g.fillAll (Colour (0xff2a2d33));
    g.setColour (Palette::textLight);
    g.setFont (14.0f);

    // Frames count from 0 at the top. The clipped image refers to the strip's own pixels, so
    // cutting frames from a long strip copies nothing.
    auto frameOf = [] (const Image& strip, int frameHeight, int frame) {
        return strip.getClippedImage ({ 0, frame * frameHeight, strip.getWidth(), frameHeight });
    };
    auto caption = [&] (const String& text, int x, int y) { g.drawText (text, x, y, 400, 18, juce::Justification::left, false); };

    int x = 20;
    for (const char* name : { "small_knob_vol_turquoise.png", "small_knob_pan_rose.png", "big_volume__137_frames.png", "big_pan__137_frames.png" })
    {
        const auto knobs = load (name);
        caption (String (name).upToFirstOccurrenceOf (".", false, false) + "  0 / 68 / 136", x, 10);
        // Frames 0, 68 and 136 are the start, the middle and the end of the sweep, set 100 pixels
        // apart for a width of 94.
        for (int i = 0; i < 3; ++i)
            g.drawImageAt (frameOf (knobs, 94, i * 68), x + i * 100, 30);
        x += 330;
    }

    const auto fader = load ("big_fader_142_frames.png");
    const auto faderPan = load ("big_fader_pan_142_frames.png");
    const auto small = load ("fader_81_frames.png");
    caption ("big_fader 0 / 70 / 141, pan 70, fader_81 40", 20, 140);
    // Shows frames 0, 70 and 141; the added 1 reaches the last of the 142 frames.
    for (int i = 0; i < 3; ++i)
        g.drawImageAt (frameOf (fader, 338, i * 70 + (i == 2 ? 1 : 0)), 20 + i * 120, 160);
    g.drawImageAt (frameOf (faderPan, 338, 70), 380, 160);
    g.drawImageAt (frameOf (small, 196, 40), 500, 160);

    int sx = 580;
    caption ("switches, keys (off above, on below)", sx, 140);
    for (const char* name : { "switch.png", "switch_small.png", "small_switch.png", "switch_star.png", "arrowbigleft.png",
                              "key_layers.png", "tap_button.png", "icons_mute1.png", "icons_note1.png" })
    {
        const auto image = load (name);
        g.drawImageAt (image, sx, 160);
        // Moves on by the image's own width, since the widths in this row run from 20 to 200
        // pixels.
        sx += image.getWidth() + 12;
    }

    caption ("stars, readouts, menu button", 580, 310);
    sx = 580;
    for (const char* name : { "star_grey.png", "star_creme.png", "star_yellow.png", "star_blue.png", "star_black.png", "menucontrolbutton.png" })
    {
        const auto image = load (name);
        g.drawImageAt (image, sx, 330);
        sx += image.getWidth() + 10;
    }
    g.drawImageAt (load ("readout60.png"), 580, 380);
    g.drawImageAt (load ("readout160.png"), 710, 380);
    g.drawImageAt (load ("lcdmulti120x31.png"), 1040, 330);

    // The font strip as a row of glyphs, each cut from its 24 x 24 cell.
    const auto font = load ("label_text_strip.png");
    caption ("label_text_strip and text_strip_a: all 40 glyphs", 20, 505);
    const auto fontA = load ("text_strip_a.png");
    for (int i = 0; i < 40; ++i)
    {
        // Twenty glyphs a row: glyph 25 goes to column 5 of the second row, at x = 20 + 5 x 24 =
        // 140 and y = 551.
        g.drawImageAt (frameOf (font, 24, i), 20 + (i % 20) * 24, 525 + (i / 20) * 26);
        g.drawImageAt (frameOf (fontA, 18, i), 520 + (i % 20) * 14, 525 + (i / 20) * 26);
    }

    caption ("instrument icons, colour and grey", 20, 585);
    int ix = 20;
    for (const char* key : { "tarvel", "ossel_le", "marauk_pl", "thudra_bd", "brusk_kick_ii", "ceranth3", "zep2" })
    {
        // The joined String lives until the end of this statement, so its raw pointer is still
        // good while load uses it.
        g.drawImageAt (load ((String ("ico_") + key + ".png").toRawUTF8()), ix, 610);
        g.drawImageAt (load ((String ("ico_gray_") + key + ".png").toRawUTF8()), ix, 722);
        ix += 114;
    }

    const auto background = load ("kaleon_mcp2_standalone.png");
    caption ("kaleon_mcp2_standalone (1/4)", 830, 420);
    // 555 x 393 is a quarter of 2220 x 1572 in each direction, so the page keeps its proportions.
    g.drawImage (background, 830, 440, 555, 393, 0, 0, background.getWidth(), background.getHeight());

    // FileOutputStream continues at the end of an existing file, so the old sheet has to be
    // removed first.
    target.deleteFile();
    juce::FileOutputStream stream (target);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (sheet, stream) ? 0 : 1;
}
} // namespace

// Returns 0 on success, 1 when drawing or writing failed and 2 when the arguments do not fit or a
// path cannot be used.
int main (int argc, char** argv)
{
    // Declared first, so JUCE is set up before fonts and images are used and shut down after the
    // other locals are gone.
    juce::ScopedJuceInitialiser_GUI juce;

    // Each path's bytes are checked before they become text.
    const auto fileOf = [] (const char* argument)
    {
        const auto file = FileNames::fileFromArgument (argument);

        // An empty File is the sign of a path that could not be used; the callers test for it
        // again and return 2.
        if (file == juce::File())
            std::fprintf (stderr, "not a UTF-8 path (or the working folder is not): %s\n", argument);

        return file;
    };

    if (argc == 4 && std::strcmp (argv[1], "--contact-sheet") == 0)
    {
        // Both paths are converted before either is tested, so two bad arguments give two messages
        // in one run.
        const auto images = fileOf (argv[2]), sheet = fileOf (argv[3]);
        return images == juce::File() || sheet == juce::File() ? 2 : contactSheet (images, sheet);
    }

    if (argc == 2)
    {
        const auto images = fileOf (argv[1]);
        return images == juce::File() ? 2 : drawAll (images);
    }

    std::fprintf (stderr, "usage: %s <image folder>\n       %s --contact-sheet <image folder> <sheet.png>\n", argv[0], argv[0]);
    return 2;
}
