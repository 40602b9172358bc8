#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginProcessor;

// The column of bank folder names at the right of the manager page.
//
// A press on a name either switches to that bank and loads its first preset,
// or, in select mode (the two search modes), only marks it as the target bank
// whose results the other panes highlight. A thin strip at the right edge
// scrolls the list; the mark drawn in it shows where the list stands.
//
// Every press that picked a bank ends with a synchronous change message, so
// that the main view rebuilds its page in the same event.
class osselBankManager : public juce::Component,
                         public juce::ChangeBroadcaster
{
public:
    explicit osselBankManager (PluginProcessor* processor);
    ~osselBankManager() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    virtual void draw (juce::Graphics* g);

    // At most this many names are drawn; the rest are reached by scrolling.
    static constexpr int visibleRows = 30;

    // The bank drawn in the top row for the current scroll position.
    int firstVisibleBank() const;

    PluginProcessor* processor = nullptr;
    float scale = 0.5f;
    bool selectMode = false;
    int scrollPosition = 0;      // pixels, 0 .. trackLength
    float stripLeft = 0.0f;      // the scroll strip lies right of this
    float stripHeight = 0.0f;
    float trackLength = 0.0f;    // how far the mark can travel inside the pane
    float rowWidth = 0.0f;
    float rowHeight = 0.0f;
    int dragStartPosition = 0;   // scrollPosition when the strip was last pressed

private:
    int S (float base) const;
    float markHeight() const;

    // Moves the mark so that its centre sits at y, within the track.
    void followMouse (int y);
    void setScrollPosition (int position);
    // Scrolls so that `bank` is the top row, as near as the track allows.
    void scrollToFirstRow (int bank);
    int firstRowAt (int position) const;

    bool draggingStrip = false;
    float smoothWheelRows = 0.0f; // trackpad movement not yet worth a row

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (osselBankManager)
};
