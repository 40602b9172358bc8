#include "editor/TEQScreen.h"

#include <algorithm>
#include <cmath>

#include "params/ParameterEncoding.h"
#include "params/ParameterIndex.h"
#include "processor/PluginProcessor.h"

static_assert (TEQScreen::numUnits == NUM_EQS && TEQScreen::numBands == NUM_EQ_BANDS,
               "the screen edits every EQ and every band");

namespace
{
// One value (EQ_BAND_FREQUENCY, _WIDTH or _GAIN) of every band of every unit.
constexpr TEQScreen::BandParameters bandParameters (int field)
{
    TEQScreen::BandParameters indices {};
    for (int unit = 0; unit < TEQScreen::numUnits; ++unit)
        for (int band = 0; band < TEQScreen::numBands; ++band)
            indices[(size_t) unit][(size_t) band] = eqBandParameter (unit, band, field);
    return indices;
}
} // namespace

const TEQScreen::BandParameters TEQScreen::EQ_BAND_FREQ = bandParameters (EQ_BAND_FREQUENCY);
const TEQScreen::BandParameters TEQScreen::EQ_BAND_Q = bandParameters (EQ_BAND_WIDTH);
const TEQScreen::BandParameters TEQScreen::EQ_BAND_VOL = bandParameters (EQ_BAND_GAIN);

const juce::Colour TEQScreen::maraGreen { 0xFF2BC900 };
const juce::Colour TEQScreen::maraBlue { 0xFF0A6AA2 };
const juce::Colour TEQScreen::maraRed { 0xFFA40AC5 };
const juce::Colour TEQScreen::maraDarkGreen { 0xFF134108 };

namespace
{
// The frequency axis and the band centres share one mapping from a 0..1 value
// to radians per sample: 20 Hz times 2^(10 v), over a sample rate of 88100.
double omegaOf (double value)
{
    return std::pow (2.0, 10.0 * value) * 20.0 / 88100.0 * 6.28318;
}

const char* const bandImageNames[TEQScreen::numBands] = { "eqgreenlinebitmap_png", "eqbluelinebitmap_png",
                                                          "eqredlinebitmap_png" };
} // namespace

std::vector<CBitmap::Request> TEQScreen::imageRequests()
{
    std::vector<CBitmap::Request> requests;
    for (const char* name : bandImageNames)
        requests.push_back ({ name, 1.0f });
    return requests;
}

bool TEQScreen::BandSection::isFlat() const
{
    return std::abs (dB) < 0.01;
}

TEQScreen::BandSection TEQScreen::sectionFor (float frequency, float gain, float width)
{
    BandSection s;
    const double w0 = omegaOf ((double) frequency);
    s.dB = 40.0 * (double) gain - 20.0;
    const double Q = std::pow (2.0, 4.0 - 10.0 * (double) width);
    const double A = std::pow (10.0, s.dB / 40.0);
    const double alpha = std::sin (w0) / (2.0 * Q);

    const double a0 = 1.0 + alpha / A;
    s.b0 = (1.0 + alpha * A) / a0;
    s.b1 = -2.0 * std::cos (w0) / a0;
    s.b2 = (1.0 - alpha * A) / a0;
    s.a1 = s.b1;
    s.a2 = (1.0 - alpha / A) / a0;

    const double sinHalf = std::sin (w0 / 2.0);
    s.centre = sinHalf * sinHalf;
    s.zeroWidth = alpha * A;
    s.poleWidth = alpha / A;
    return s;
}

double TEQScreen::columnOmega (int column, double width)
{
    return width > 0.0 ? omegaOf ((double) column / width) : omegaOf (0.0);
}

TEQScreen::TEQScreen (const CRect& bounds, int eqUnit, juce::Slider::Listener* listener, PluginProcessor* owner)
    : unit (juce::jlimit (0, numUnits - 1, eqUnit)), processor (owner)
{
    setName ("EQlcd");
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The slider's own wheel handling would move a value nobody reads and
    // tell the listener of it.
    setScrollWheelEnabled (false);

    if (listener != nullptr)
        addListener (listener);

    selectedBand = 0;

    const auto requests = imageRequests();
    for (int k = 0; k < numBands; ++k)
        bandImages[(size_t) k] = std::make_unique<CBitmap> (requests[(size_t) k]);

    // A rectangle turned inside out would give a negative size; it shows
    // nothing and takes no edits.
    W = (float) std::max<std::int64_t> (0, bounds.getWidth());
    H = (float) std::max<std::int64_t> (0, bounds.getHeight());
    setBounds ((int) bounds.left, (int) bounds.top, (int) W, (int) H);

    // The screen is 122 base units high, so H / 244 is the window scale.
    handleSizeFactor = H / 244.0f;

    // One entry per column, whatever the width: the screen grows past any
    // fixed size at the largest window scale.
    const int columns = (int) W;
    cosTable.resize ((size_t) columns);
    cos2Table.resize ((size_t) columns);
    sinHalfSquaredTable.resize ((size_t) columns);
    for (int i = 0; i < columns; ++i)
    {
        const double w = columnOmega (i, (double) W);
        const double sinHalf = std::sin (w / 2.0);
        cosTable[(size_t) i] = std::cos (w);
        cos2Table[(size_t) i] = std::cos (2.0 * w);
        sinHalfSquaredTable[(size_t) i] = sinHalf * sinHalf;
    }
}

TEQScreen::~TEQScreen()
{
    // A page rebuilt in the middle of a drag deletes the screen before the
    // release reaches it; the host must not be left inside an open gesture.
    if (processor != nullptr)
    {
        for (int index : gesturesOpened)
            processor->endEditGesture (index);
    }
}

float TEQScreen::readParameter (int index) const
{
    if (processor == nullptr)
        return 0.0f;
    return ParameterEncoding::sanitise (processor->getParameter (index));
}

void TEQScreen::updateSections()
{
    for (int k = 0; k < numBands; ++k)
        sections[(size_t) k] = sectionFor (readParameter (EQ_BAND_FREQ[unit][k]), readParameter (EQ_BAND_VOL[unit][k]),
                                           readParameter (EQ_BAND_Q[unit][k]));
}

float TEQScreen::responseAt (int band, int column) const
{
    if (band < 0 || band >= numBands || column < 0 || column >= (int) cosTable.size())
        return 0.0f;

    const auto& s = sections[(size_t) band];
    if (s.isFlat())
        return 0.0f;

    // |b0 + b1 z^-1 + b2 z^-2|^2 with b1 = -2 cos w0 and b0 + b2 = 2, times
    // a0^2 / 16, in terms of p = sin^2 (w / 2) and p0 = sin^2 (w0 / 2):
    // (p - p0)^2 + (alpha A)^2 p (1 - p); the poles the same with alpha / A.
    // Algebraically the expanded cosine sum, but without its cancellation.
    const double p = sinHalfSquaredTable[(size_t) column];
    const double apart = (p - s.centre) * (p - s.centre);
    const double spread = p * (1.0 - p);
    const double num = apart + s.zeroWidth * s.zeroWidth * spread;
    const double den = apart + s.poleWidth * s.poleWidth * spread;

    // Squared magnitudes, so positive but for a zero or pole right on the
    // column (at 0 Hz, which no column reaches); the logarithm must never see
    // 0 or below. A peaking band never leaves its own gain range.
    const double limit = std::abs (s.dB) / 20.0;
    if (! (den > 0.0))
        return 0.0f;
    if (! (num > 0.0))
        return (float) -limit;

    const double r = 0.5 * std::log (num / den) / 2.302585092994046;
    return (float) juce::jlimit (-limit, limit, r);
}

float TEQScreen::curveY (int band, int column) const
{
    return (1.0f - responseAt (band, column)) * (H / 2.0f);
}

int TEQScreen::handleHalfSize() const
{
    const float g = handleSizeFactor > 0.0f ? 2.0f * handleSizeFactor : 1.0f;
    return (int) (g + 0.5f);
}

juce::Rectangle<int> TEQScreen::handleBounds (int band) const
{
    const int columns = (int) W;
    const int x = (int) (readParameter (EQ_BAND_FREQ[unit][band]) * W);
    const float r = columns > 0 ? responseAt (band, std::min (x, columns - 1)) : 0.0f;
    const int y = (int) ((H / 2.0f) * (1.0f - r));
    const int S = handleHalfSize();
    return { x - S, y - S, 2 * S, 2 * S };
}

void TEQScreen::paint (juce::Graphics& g)
{
    draw (&g);
}

void TEQScreen::draw (juce::Graphics* g)
{
    if (g == nullptr)
        return;

    g->fillAll (juce::Colour (0xFF000000));
    updateSections();

    const int columns = (int) W;
    for (int k = 0; k < numBands; ++k)
    {
        if (sections[(size_t) k].isFlat())
            continue;

        auto& image = *bandImages[(size_t) k];
        for (int i = 0; i < columns; ++i)
        {
            // The column between the curve point and the centre line.
            const float y = curveY (k, i);
            const int c = (int) y;
            const int d = (int) (H / 2.0f - y);
            image.draw (g, CRect (i, c + std::min (d, 0), i + 1, c + std::max (d, 0)), CPoint());
        }
    }

    g->setColour (maraDarkGreen);
    g->drawLine (0.0f, H / 2.0f, W, H / 2.0f);

    const juce::Colour bandColours[numBands] = { maraGreen, maraBlue, maraRed };
    for (int k = 0; k < numBands; ++k)
    {
        g->setColour (bandColours[k]);
        g->drawEllipse (handleBounds (k).toFloat(), 2.0f);
    }
}

bool TEQScreen::normalisedPosition (const juce::MouseEvent& e, float& xn, float& yn) const
{
    // A screen without area has no position to map to.
    if (W <= 0.0f || H <= 0.0f)
        return false;

    const auto at = e.getEventRelativeTo (const_cast<TEQScreen*> (this)).getPosition();
    xn = juce::jlimit (0.0f, 1.0f, (float) at.x / W);
    yn = std::max ((float) at.y / H, 0.0f);
    return true;
}

void TEQScreen::writeParameter (int index, float value)
{
    if (processor == nullptr)
        return;

    if (processor->beginEditGesture (index))
        gesturesOpened.push_back (index);

    // Tells the host (or writes plainly past the host's parameters) and marks
    // the preset edited.
    processor->setParameterNotifyingHost (index, value);
}

void TEQScreen::editSelectedBand (const juce::MouseEvent& e)
{
    float xn = 0.0f, yn = 0.0f;
    if (! normalisedPosition (e, xn, yn))
        return;

    const int k = selectedBand;
    if (e.mods.isShiftDown())
    {
        // The farther from the band's centre, the wider the band: a third of
        // the screen away is the widest.
        const float centre = readParameter (EQ_BAND_FREQ[unit][k]);
        writeParameter (EQ_BAND_Q[unit][k], std::min (1.0f, std::max (0.0f, 3.0f * std::abs (xn - centre))));
    }
    else
    {
        writeParameter (EQ_BAND_FREQ[unit][k], xn);
        writeParameter (EQ_BAND_VOL[unit][k], yn > 1.0f ? 0.0f : 1.0f - yn);
    }

    repaint();
}

void TEQScreen::mouseDown (const juce::MouseEvent& e)
{
    float xn = 0.0f, yn = 0.0f;
    if (processor == nullptr || ! normalisedPosition (e, xn, yn))
        return;

    // The band whose frequency lies nearest; a tie keeps the lower band.
    float limit = 1000.0f;
    for (int k = 0; k < numBands; ++k)
    {
        const float d = std::abs (xn - readParameter (EQ_BAND_FREQ[unit][k]));
        if (d < limit)
        {
            selectedBand = k;
            limit = d;
        }
    }

    editSelectedBand (e);
}

void TEQScreen::mouseDrag (const juce::MouseEvent& e)
{
    if (processor == nullptr || ! e.mods.isLeftButtonDown())
        return;

    editSelectedBand (e);
}

void TEQScreen::mouseUp (const juce::MouseEvent&)
{
    if (processor == nullptr)
        return;

    for (int k = 0; k < numBands; ++k)
    {
        for (int index : { EQ_BAND_Q[unit][k], EQ_BAND_FREQ[unit][k], EQ_BAND_VOL[unit][k] })
            processor->endEditGesture (index);
    }

    gesturesOpened.clear();
}
