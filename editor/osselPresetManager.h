#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

#include "widgets/CBitmap.h"

class PluginProcessor;

// The grid of preset names on the manager page: four columns, paged sideways
// by a strip under the grid.
//
// Browsing (result mode off) it lists the current bank's visible presets, each
// with a star that a press on it flips; in result mode it lists the name-search
// results of every bank. A plain press loads the preset under the mouse, shift
// and control presses build the shared multi-selection.
//
// Every press that hit a listed preset ends with a synchronous change message,
// so that the main view rebuilds its page in the same event.
class osselPresetManager : public juce::Component,
                           public juce::ChangeBroadcaster
{
public:
    explicit osselPresetManager (PluginProcessor* processor);
    ~osselPresetManager() override;

    // The stars the grid draws at this window scale: starred, then not.
    static std::vector<CBitmap::Request> imageRequests (float scale);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    virtual void draw (juce::Graphics* g);

    // Adds entry k to the multi-selection, or takes it out when it is there.
    void selectProgram (int k);

    // How many entries are listed in the current mode.
    int entryCount() const;

    // The entry shown at column c, row r for the current scroll position.
    int entryAt (int column, int row) const;

    // Where column c's cells start, in pixels from the pane's left edge.
    float columnLeft (int column) const;

    PluginProcessor* processor = nullptr;
    float scale = 0.5f;
    bool resultMode = false;
    int columnCount = 4;
    int rowsPerColumn = 38;
    float gridTop = 0.0f;
    float gridBottom = 0.0f;
    float rowHeight = 0.0f;
    float columnWidth = 0.0f;
    float scrollPosition = 0.0f; // pixels, 0 .. the pane's width
    bool dragging = false;
    float markWidth = 0.0f;
    float markHeight = 0.0f;
    int markInset = 0;
    std::unique_ptr<CBitmap> starCreme; // a starred preset
    std::unique_ptr<CBitmap> starGrey;  // a preset without star

private:
    int S (float base) const;

    // Rows per column, grid top and bottom for the current mode and scale.
    void updateLayout();
    int firstColumn() const;
    int starWidth() const;
    void pressPreset (int k, int xInColumn);
    void pressResult (int k);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (osselPresetManager)
};
