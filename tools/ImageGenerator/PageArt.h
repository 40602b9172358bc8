#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

#include "editor/ViewLayout.h"

// The header strip of the four front pages' backgrounds: raised panels that
// group the header controls into sections, recessed wells under the name
// labels and the meter, a caption at each control and the nameplate that the
// back panel opens from.
//
// Everything is placed from the view's own layout table, at the largest window
// (scale 1.0), so the art follows the controls when they move: the smaller
// windows show the same picture scaled down, and each caption still sits at its
// control.
class PageArt
{
public:
    // Gives an image's size at scale 1.0 (the PNG's size), as the view holds it there.
    explicit PageArt (const ViewLayout::ImageSizeLookup& imageSizeAtFullScale);

    // The header band's height; the layer strips cover everything from 210 on.
    static constexpr int headerHeight = 216;
    static constexpr int panelTop = 20;
    static constexpr float captionFontHeight = 24.0f;

    // A column of the header: a run of sections next to each other share one
    // raised panel and are parted by an engraved line.
    struct Section
    {
        juce::String name;
        juce::Rectangle<int> area;
        bool startsPanel = false; // false: shares the panel of the section on its left
    };

    struct Caption
    {
        juce::String text;
        juce::Rectangle<int> box;
        juce::Justification justification;
        int section;
        int row;    // the header control it names, -1 for a section's title
        int nextTo; // the control it is placed beside: row, or the first control of row's line
    };

    // The engraved line between two sections of one panel; it stops above the
    // first control that reaches across it.
    struct Divider
    {
        int x, top, bottom;
    };

    juce::Rectangle<int> control (int row) const { return controls[(size_t) row]; }
    const std::vector<Section>& getSections() const { return sections; }
    const std::vector<Caption>& getCaptions() const { return captions; }
    const std::vector<Divider>& getDividers() const { return dividers; }

    // The raised panels: the union of each run of sections.
    std::vector<juce::Rectangle<int>> panels() const;

    // The back panel's nameplate inside its invisible button, clear of the mute key.
    juce::Rectangle<int> nameplate() const;

    // Draws the header band onto a 2220-wide page background.
    void draw (juce::Graphics& g, const juce::String& pageTitle, bool standalone) const;

private:
    void addSection (const juce::String& name, int left, int right, bool startsPanel);
    void addCaption (const juce::String& text, juce::Rectangle<int> box, juce::Justification j, int row, int nextTo);
    void addDivider (int x);
    int sectionAt (juce::Rectangle<int> box) const;
    static int textWidth (const juce::String& text);

    void drawPanel (juce::Graphics& g, juce::Rectangle<int> area) const;
    void drawWell (juce::Graphics& g, juce::Rectangle<int> area, float corner) const;
    void drawNameplate (juce::Graphics& g, const juce::String& pageTitle, bool standalone) const;

    std::vector<juce::Rectangle<int>> controls;
    std::vector<Section> sections;
    std::vector<Caption> captions;
    std::vector<Divider> dividers;
};
