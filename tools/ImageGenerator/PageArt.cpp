#include "PageArt.h"

#include "widgets/ArtStyle.h"

#include <algorithm>

namespace
{
    constexpr int pageWidth = 2220;
    constexpr int pageMargin = 20;    // between the panels and the window's edges
    constexpr int controlMargin = 6;  // between a control and a panel edge or divider end
    constexpr int captionGap = 8;     // between a control and its caption beside it
    constexpr int captionHeight = 28;
    constexpr float panelCorner = 12.0f;

    // The console's first section; the plug-in, which takes its tempo from
    // the host, shows no tempo controls there.
    const juce::String tempoTitle ("TEMPO / MONITOR"), monitorTitle ("MONITOR");
}

PageArt::PageArt (const ViewLayout::ImageSizeLookup& imageSizeAtFullScale)
{
    using namespace ViewLayout;

    for (int row = 0; row < numHeaderRows; ++row)
        controls.push_back (headerBounds (row, 1.0f, imageSizeAtFullScale));

    auto c = [this] (int row) { return controls[(size_t) row]; };
    auto rightOf = [&] (std::initializer_list<int> rows) {
        int right = 0;
        for (int row : rows)
            right = std::max (right, c (row).getRight());
        return right;
    };
    auto leftOf = [&] (std::initializer_list<int> rows) {
        int left = pageWidth;
        for (int row : rows)
            left = std::min (left, c (row).getX());
        return left;
    };

    // Sound selection on a panel of its own: the preset and bank rows with the
    // two buttons below them.
    const int soundRight = rightOf ({ presetNameLabel, presetMenuButton, presetNextButton, bankNameLabel,
                                      folderMenuButton, bankNextButton, auditionButton, helpButton })
                         + controlMargin;
    addSection ("PRESET / BANK", pageMargin, soundRight, true);

    // The rest stands on one long panel: its controls reach into each other's
    // columns near the bottom (the CPU figure under the Orig key, the MCP key
    // under the volume knob, the mute key under the nameplate), so the columns
    // are parted by engraved lines that stop above such controls instead of by
    // gaps between panels.
    const int consoleLeft = leftOf ({ tapButton, midiMonitorLabel, statusLabel, bpmBox, cpuLabel, outputMeter })
                          - controlMargin;
    const int tempoRight = (rightOf ({ statusLabel, midiMonitorLabel, outputMeter })
                            + leftOf ({ origButton, editButton })) / 2;
    const int pagesRight = (rightOf ({ managerPageButton, layersPageButton }) + c (masterVolumeKnob).getX()) / 2;
    const int masterRight = (c (masterVolumeKnob).getRight() + c (backScreenButton).getX()) / 2;

    addSection (tempoTitle, consoleLeft, tempoRight, true);
    addSection ("PAGES", tempoRight, pagesRight, false);
    addSection ("MASTER", pagesRight, masterRight, false);
    addSection ("SETTINGS", masterRight, pageWidth - pageMargin, false);
    addDivider (tempoRight);
    addDivider (pagesRight);
    addDivider (masterRight);

    // Titles along the top of the console, above its highest controls.
    const int titleTop = panelTop + 10;
    auto above = [&] (const juce::String& text, int x, int row) {
        addCaption (text, { x, titleTop, textWidth (text), captionHeight }, juce::Justification::centredLeft, row, row);
    };
    auto besideLeft = [&] (const juce::String& text, int right, int centreY, int row, int nextTo) {
        const int w = textWidth (text);
        addCaption (text, { right - w, centreY - captionHeight / 2, w, captionHeight }, juce::Justification::centredRight,
                    row, nextTo);
    };
    auto besideRight = [&] (const juce::String& text, int x, int centreY, int row) {
        addCaption (text, { x, centreY - captionHeight / 2, textWidth (text), captionHeight },
                    juce::Justification::centredLeft, row, row);
    };

    // The names of the two rows, lined up to the left of the rows' first control.
    const int rowCaptionsRight = std::min (c (presetNameLabel).getX(), c (bankPrevButton).getX()) - 2 * captionGap;
    const auto& table = ViewLayout::headerControls();
    besideLeft (table[presetNameLabel].caption, rowCaptionsRight, c (presetNameLabel).getCentreY(), presetNameLabel,
                presetNameLabel);
    besideLeft (table[bankNameLabel].caption, rowCaptionsRight, c (bankNameLabel).getCentreY(), bankNameLabel,
                bankPrevButton);

    // The two buttons sit at the bottom of the strip: their names go to their right.
    besideRight (table[auditionButton].caption, c (auditionButton).getRight() + captionGap,
                 c (auditionButton).getCentreY(), auditionButton);
    besideRight (table[helpButton].caption, c (helpButton).getRight() + captionGap,
                 c (helpButton).getCentreY(), helpButton);

    above (tempoTitle, c (midiMonitorLabel).getX(), -1);
    above (table[outputMeter].caption, c (outputMeter).getX(), outputMeter);
    above ("A / B", leftOf ({ origButton, editButton }) + captionGap, -1);
    above ("PAGES", c (layersPageButton).getX() + captionGap, -1);

    const juce::String volume (table[masterVolumeKnob].caption);
    above (volume, c (masterVolumeKnob).getCentreX() - textWidth (volume) / 2, masterVolumeKnob);

    // The mute key hangs below the knob, beside the nameplate: its name goes
    // to its left, under the MCP key.
    const juce::String mute (table[muteButton].caption);
    addCaption (mute, { c (muteButton).getX() - controlMargin - textWidth (mute), c (multiPageButton).getBottom() + 2,
                        textWidth (mute), captionHeight - 2 },
                juce::Justification::centredRight, muteButton, muteButton);

    const auto menu = c (controlMenuButton);
    const juce::String menuCaption (table[controlMenuButton].caption);
    const int menuWidth = textWidth (menuCaption);
    addCaption (menuCaption, { menu.getCentreX() - menuWidth / 2, menu.getBottom() + 4, menuWidth, captionHeight },
                juce::Justification::centred, controlMenuButton, controlMenuButton);
}

int PageArt::textWidth (const juce::String& text)
{
    return (int) std::ceil (boldFont (captionFontHeight).getStringWidthFloat (text)) + 4;
}

void PageArt::addSection (const juce::String& name, int left, int right, bool startsPanel)
{
    sections.push_back ({ name, { left, panelTop, right - left, headerHeight - panelTop }, startsPanel });
}

int PageArt::sectionAt (juce::Rectangle<int> box) const
{
    for (size_t i = 0; i < sections.size(); ++i)
        if (sections[i].area.contains (box.getCentre()))
            return (int) i;
    return -1;
}

void PageArt::addCaption (const juce::String& text, juce::Rectangle<int> box, juce::Justification j, int row, int nextTo)
{
    captions.push_back ({ text, box, j, sectionAt (box), row, nextTo });
}

void PageArt::addDivider (int x)
{
    int bottom = headerHeight;
    for (const auto& r : controls)
        if (! r.isEmpty() && r.getX() <= x + 1 && r.getRight() >= x - 1)
            bottom = std::min (bottom, r.getY() - controlMargin);
    dividers.push_back ({ x, panelTop + 10, bottom });
}

std::vector<juce::Rectangle<int>> PageArt::panels() const
{
    std::vector<juce::Rectangle<int>> list;
    for (const auto& s : sections)
    {
        if (s.startsPanel || list.empty())
            list.push_back (s.area);
        else
            list.back() = list.back().getUnion (s.area);
    }
    return list;
}

juce::Rectangle<int> PageArt::nameplate() const
{
    using namespace ViewLayout;
    const auto button = control (backScreenButton);
    const int left = std::max (button.getX(), control (muteButton).getRight() + controlMargin);
    return juce::Rectangle<int>::leftTopRightBottom (left, button.getY() + 4, button.getRight() - 4, button.getBottom() - 4);
}

//==============================================================================
void PageArt::drawPanel (juce::Graphics& g, juce::Rectangle<int> area) const
{
    // Run past the header's bottom edge, so that the panels stand on it.
    const auto r = area.toFloat().withBottom ((float) headerHeight + panelCorner * 2.0f);

    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillRoundedRectangle (r.translated (0.0f, -2.0f).expanded (2.0f, 0.0f), panelCorner + 2.0f);
    g.setColour (Palette::panelEdge);
    g.fillRoundedRectangle (r, panelCorner);
    g.setGradientFill (juce::ColourGradient (Palette::panel, 0.0f, r.getY(), Palette::panelInner, 0.0f,
                                             (float) headerHeight, false));
    g.fillRoundedRectangle (r.reduced (2.0f), panelCorner - 1.5f);
    g.setColour (Palette::panelEdge.brighter (0.25f));
    g.fillRect (r.getX() + panelCorner, r.getY() + 2.0f, r.getWidth() - 2.0f * panelCorner, 1.0f);
}

void PageArt::drawWell (juce::Graphics& g, juce::Rectangle<int> area, float corner) const
{
    const auto r = area.toFloat();
    g.setColour (Palette::wellEdge);
    g.fillRoundedRectangle (r, corner);
    g.setColour (Palette::well);
    g.fillRoundedRectangle (r.reduced (1.5f), juce::jmax (0.0f, corner - 1.0f));
    g.setColour (juce::Colours::black);
    g.fillRect (r.reduced (corner, 0.0f).withY (r.getY() + 1.5f).withHeight (1.0f));
}

void PageArt::drawNameplate (juce::Graphics& g, const juce::String& pageTitle, bool standalone) const
{
    const auto plate = nameplate();
    const auto r = plate.toFloat();
    g.setColour (Palette::wellEdge);
    g.fillRoundedRectangle (r, 10.0f);
    g.setColour (Palette::header);
    g.fillRoundedRectangle (r.reduced (2.0f), 9.0f);

    g.setColour (Palette::amber);
    g.fillRect (plate.getX() + 16, plate.getY() + 18, 6, plate.getHeight() - 36);

    const int textLeft = plate.getX() + 40;
    const int width = plate.getRight() - 16 - textLeft;
    g.setColour (Palette::textLight);
    g.setFont (boldFont (60.0f));
    g.drawText ("KALEON", textLeft, plate.getY() + 6, width, 66, juce::Justification::centredLeft, false);

    g.setColour (Palette::textDim);
    g.setFont (boldFont (28.0f));
    g.drawFittedText (pageTitle + (standalone ? "" : "  MULTI-OUT"), textLeft + 2, plate.getY() + 70, width, 32,
                      juce::Justification::centredLeft, 1, 0.85f);

    // Clicking anywhere on the plate turns the editor round to its back panel.
    g.setColour (Palette::amber.withAlpha (0.8f));
    g.setFont (boldFont (captionFontHeight * 0.9f));
    g.drawText (juce::String (juce::CharPointer_UTF8 ("SETTINGS \xe2\x80\xba")), textLeft, plate.getBottom() - 32, width, 26,
                juce::Justification::centredRight, false);
}

void PageArt::draw (juce::Graphics& g, const juce::String& pageTitle, bool standalone) const
{
    using namespace ViewLayout;

    g.setColour (Palette::header);
    g.fillRect (0, 0, pageWidth, headerHeight);

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (0, 0, pageWidth, headerHeight);
        for (const auto& panel : panels())
            drawPanel (g, panel);
    }

    g.setColour (Palette::panelEdge);
    g.fillRect (0, headerHeight, pageWidth, 2);

    for (const auto& d : dividers)
    {
        g.setColour (Palette::engravedDark);
        g.fillRect (d.x - 1, d.top, 1, d.bottom - d.top);
        g.setColour (Palette::engravedLight);
        g.fillRect (d.x, d.top, 1, d.bottom - d.top);
    }

    // Wells under the name labels, the monitor lines and the meter: the widgets
    // draw only their text and bars, the art gives them their recess.
    for (int row : { presetNameLabel, bankNameLabel })
        drawWell (g, control (row).expanded (2), 5.0f);
    for (int row : { midiMonitorLabel, statusLabel, cpuLabel })
        if (standalone || row != cpuLabel)
            drawWell (g, control (row), 4.0f);
    drawWell (g, control (outputMeter).expanded (3), 3.0f);
    drawWell (g, control (presetPrevButton).getUnion (control (presetNextButton)).expanded (2), 6.0f);
    drawWell (g, control (bankPrevButton).getUnion (control (bankNextButton)).expanded (2), 6.0f);

    g.setFont (boldFont (captionFontHeight));
    for (const auto& caption : captions)
    {
        g.setColour (caption.row < 0 ? Palette::textLight.withAlpha (0.55f) : Palette::textDim);
        const auto& text = ! standalone && caption.text == tempoTitle ? monitorTitle : caption.text;
        g.drawText (text, caption.box, caption.justification, false);
    }

    drawNameplate (g, pageTitle, standalone);
}
