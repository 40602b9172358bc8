/*
 * Runs a list box that is its own model: the rows come from a device array taken at construction,
 * while whether a row is on is asked for at each paint and toggle. Those questions and the
 * switching go through replaceable functions, and a click in the tick column, a double click and
 * the return key all end in flipEnablement. No on or off state is kept here, so a painted tick
 * shows what the source says at that moment.
 */
#include "standalone/MidiInputSelectorComponentListBox.h"

using MidiList = AudioDeviceSelectorComponent1::MidiInputSelectorComponentListBox;

MidiList::MidiInputSelectorComponentListBox (juce::AudioDeviceManager& manager, const juce::String& text,
                                             MidiInputAccess deviceAccess)
    : juce::ListBox ({}, nullptr), audioManager (manager), emptyText (text), access (std::move (deviceAccess))
{
    // Each function left empty gets its own default, so the other methods call them without a
    // check. The two defaults below hold a reference to the manager, which must therefore outlive
    // the list.
    if (! access.listDevices)
        access.listDevices = [] { return juce::MidiInput::getAvailableDevices(); };

    if (! access.isEnabled)
        access.isEnabled = [&manager] (const juce::String& id) { return manager.isMidiInputDeviceEnabled (id); };

    if (! access.setEnabled)
        access.setEnabled = [&manager] (const juce::String& id, bool on) { manager.setMidiInputDeviceEnabled (id, on); };

    setModel (this);
    midiDevices = access.listDevices();
    setOutlineThickness (1);
}

MidiList::~MidiInputSelectorComponentListBox() = default;

// Over the list's children: its viewport fills the whole box, and a look
// that paints the viewport's background would hide text drawn beneath it.
void MidiList::paintOverChildren (juce::Graphics& g)
{
    juce::ListBox::paintOverChildren (g);

    if (midiDevices.isEmpty())
    {
        g.setColour (juce::Colours::grey);
        g.setFont (13.0f);
        g.drawText (emptyText, 0, 0, getWidth(), getHeight() / 2, juce::Justification::centred, true);
    }
}

int MidiList::getNumRows()
{
    return midiDevices.size();
}

bool MidiList::isRowEnabled (int row) const
{
    // The range test comes first, so a row such as -1 gives false without reading the array.
    return juce::isPositiveAndBelow (row, midiDevices.size()) && access.isEnabled (midiDevices.getReference (row).identifier);
}

void MidiList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (! juce::isPositiveAndBelow (row, midiDevices.size()))
        return;

    if (rowIsSelected)
        g.fillAll (findColour (juce::TextEditor::highlightColourId).withMultipliedAlpha (0.3f));

    const auto enabled = isRowEnabled (row);
    // In rows 20 high, x is 25 and the tick box 15 wide: it spans 10 to 25 and ends where the name
    // begins.
    const auto x = getTickBoxRight();
    const auto tick = 0.75f * (float) height;

    getLookAndFeel().drawTickBox (g, *this, (float) x - tick, ((float) height - tick) * 0.5f, tick, tick,
                                  enabled, true, true, false);

    g.setFont (0.6f * (float) height);
    g.setColour (findColour (juce::ListBox::textColourId, true).withMultipliedAlpha (enabled ? 1.0f : 0.6f));
    g.drawText (midiDevices.getReference (row).name, x, 0, width - x - 2, height,
                juce::Justification::centredLeft, true);
}

void MidiList::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    selectRow (row);

    // A click further right only selects the row.
    if (e.x < getTickBoxRight())
        flipEnablement (row);
}

void MidiList::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    flipEnablement (row);
}

void MidiList::returnKeyPressed (int selectedRow)
{
    flipEnablement (selectedRow);
}

void MidiList::flipEnablement (int row)
{
    if (! juce::isPositiveAndBelow (row, midiDevices.size()))
        return;

    const auto identifier = midiDevices.getReference (row).identifier;
    access.setEnabled (identifier, ! access.isEnabled (identifier));
}
