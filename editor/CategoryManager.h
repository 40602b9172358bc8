#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginProcessor;

// The manager page's category pane: the category tags in five columns above a
// list of presets in four columns of 25, scrolled sideways by a strip under it.
//
// In search mode a tag press adds the tag to the category search or takes it
// out, and the list shows the presets of every bank that carry all selected
// tags. In set mode the tags are those of the current preset and a press
// switches one; the list then shows the current bank. A press on a listed
// preset loads it. Every press that changed something ends with a change
// message, sent at once so the main view rebuilds its page in the same event.
class CategoryManager : public juce::Component,
                        public juce::ChangeBroadcaster
{
public:
    explicit CategoryManager (PluginProcessor* processor);
    ~CategoryManager() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    virtual void draw (juce::Graphics* g);

    // The tag under (x, y), taken relative to the tag grid's origin. A point
    // that lies on no shown tag (between or beside the columns, above the
    // grid, below a column's last tag) gives section and tag -1.
    void getSectionTag (float x, float y, int& section, int& tag);

    PluginProcessor* processor = nullptr;
    float scale = 0.5f;
    bool searchMode = false;
    int layout = 0;

    int gridLeft = 0, gridTop = 0;
    int tagAreaBottom = 0;
    float columnWidth = 0.0f, rowHeight = 0.0f;
    float listTop = 0.0f, listBottom = 0.0f;
    int rowsPerColumn = 25;
    int width = 0;

    float scrollPosition = 0.0f;
    bool dragging = false;
    float markWidth = 0.0f, markHeight = 0.0f;
    juce::Point<int> lastMousePosition;

private:
    // The layout factor and S(v) = int(v * s + 0.5) at the pane's scale.
    float factor() const;
    int S (float v) const;

    // The first list column shown for a list of n entries at the scroll position.
    int firstColumnShown (int n) const;
    int listLength() const;

    // Each returns true when the press changed something.
    bool pressList (juce::Point<int> at, juce::ModifierKeys mods);
    bool pressTag (juce::Point<int> at);

    void drawTags (juce::Graphics& g);
    void drawList (juce::Graphics& g);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CategoryManager)
};
