#pragma once

#include <array>
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/CBitmap.h"

class PluginProcessor;

// The response curve of one parametric EQ's three peaking bands, which the
// user edits by dragging: a press picks the band whose frequency lies nearest,
// then the horizontal position sets its frequency and the vertical its gain;
// with Shift the distance from the band's frequency sets its bandwidth.
//
// A Slider only so that the pages can treat it like their other controls; it
// keeps no value of its own. Everything shown is read from the processor's
// parameters at each paint, and every edit goes straight to them inside the
// host change gestures that a press opens and its release closes.
class TEQScreen : public juce::Slider
{
public:
    // unit: 0..3 the EQs of layers 1..4, 4 the master EQ. The listener may be
    // null.
    TEQScreen (const CRect& bounds, int unit, juce::Slider::Listener* listener, PluginProcessor* processor);
    ~TEQScreen() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    virtual void draw (juce::Graphics* g);

    static constexpr int numUnits = 5;
    static constexpr int numBands = 3;

    // The bands' images, one per band, at their stored size at any window
    // scale: they are one pixel wide and stretched per column.
    static std::vector<CBitmap::Request> imageRequests();

    // The parameter indices of each unit's bands: row = unit, column = band.
    using BandParameters = std::array<std::array<int, numBands>, numUnits>;
    static const BandParameters EQ_BAND_FREQ;
    static const BandParameters EQ_BAND_Q;
    static const BandParameters EQ_BAND_VOL;

    // One band's second-order section, normalised (a0 = 1), and its gain.
    struct BandSection
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double dB = 0.0;

        // The same section in the terms its magnitude is evaluated with:
        // sin^2 (w0 / 2) of the centre and alpha * A, alpha / A.
        double centre = 0.0, zeroWidth = 0.0, poleWidth = 0.0;

        // Below a hundredth of a dB a band counts as flat and is not drawn.
        bool isFlat() const;
    };

    // The section of a band from its three 0..1 parameter values.
    static BandSection sectionFor (float frequency, float gain, float width);

    // The angular frequency (radians per sample) that column `column` of a
    // screen `width` pixels wide stands for: ten octaves from 20 Hz.
    static double columnOmega (int column, double width);

    // Reads the three bands' parameters and recomputes their sections, as
    // every paint does first.
    void updateSections();

    // The band's response at a column, as log10 of its magnitude (so +1 is
    // +20 dB), from the sections of the last update. 0 for a flat band or a
    // column outside the screen.
    float responseAt (int band, int column) const;

    // Where the band's curve lies at a column, in pixels from the top:
    // +20 dB at the top edge, 0 dB at the centre, -20 dB at the bottom edge.
    float curveY (int band, int column) const;

    // The pixel rectangle of a band's handle, the circle on its curve at its
    // frequency.
    juce::Rectangle<int> handleBounds (int band) const;

    int unit = 0;
    PluginProcessor* processor = nullptr;
    int selectedBand = 0;
    float W = 0.0f;
    float H = 0.0f;

    // cos (w) and cos (2 w) of every column, one entry per pixel column.
    std::vector<double> cosTable, cos2Table;

    // sin^2 (w / 2) of every column, from which the curve is worked out: the
    // squared magnitudes written with cos w and cos 2 w cancel to a few
    // significant digits at the lowest frequencies, enough to draw a narrow
    // cut there pixels too high.
    std::vector<double> sinHalfSquaredTable;

    std::array<BandSection, numBands> sections {};

    // Scales the handles: their half-size is int (2 k + 0.5), at least 1. It
    // follows the screen's height, so that the handles grow with the window.
    float handleSizeFactor = 0.0f;

    std::array<std::unique_ptr<CBitmap>, numBands> bandImages;

    static const juce::Colour maraGreen, maraBlue, maraRed, maraDarkGreen;

private:
    // The band's parameter value, 0..1; a value that is not a number reads as
    // 0, as the processor stores it.
    float readParameter (int index) const;

    // One edit: opens the parameter's change gesture unless it is open, then
    // tells the host the new value.
    void writeParameter (int index, float value);

    // The press position as 0..1 across and down the screen (y not clamped
    // below 1, so that a press under the screen reads as more than 1).
    bool normalisedPosition (const juce::MouseEvent& e, float& xn, float& yn) const;

    void editSelectedBand (const juce::MouseEvent& e);

    int handleHalfSize() const;

    // Gestures this screen opened and has not yet closed, closed if the
    // screen goes away in the middle of a drag.
    std::vector<int> gesturesOpened;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TEQScreen)
};
