/*
 * Builds widgets one after another, bound to a shared processor, and puts a picture of each, with
 * a name and a state line, on the contact sheet. addSection() is the way in: it stores the scale,
 * sets the common font height and the scale setting, then runs the helpers in a fixed order. The
 * helpers make their widgets as locals, bring them into a state by hand and pass them to add(),
 * which turns them into pictures at once; the menu and the alert box arrive as finished images.
 * The processor outlives a section, so a helper that changes the learn target, a controller
 * mapping or the gate pattern sets it back.
 */
#include "WidgetGallery.h"

#include "ContactSheet.h"
#include "PopupWindowSnapshots.h"

#include "params/ParameterIndex.h"
#include "params/SharedTables.h"
#include "processor/PluginProcessor.h"
#include "widgets/CBitmap.h"
#include "widgets/clampaDisplay.h"
#include "widgets/meterHorizontal.h"
#include "widgets/myBgMenu.h"
#include "widgets/myBgMenu2.h"
#include "widgets/myButton.h"
#include "widgets/myButton1.h"
#include "widgets/myIntBox.h"
#include "widgets/myIntBox2.h"
#include "widgets/myKickTextButton.h"
#include "widgets/myKnob.h"
#include "widgets/myLabel.h"
#include "widgets/myLabel2.h"
#include "widgets/myLabelB.h"
#include "widgets/myLabelC.h"
#include "widgets/myLabelEdit.h"
#include "widgets/myLookAndFeel.h"
#include "widgets/myMenu1.h"
#include "widgets/myOnOff.h"
#include "widgets/myPicture.h"
#include "widgets/mySlider2.h"

#include <cmath>

namespace
{
    // The plain value pictures use the volume and pan parameters. The send parameter is kept for
    // the glow pictures, so setting up a learn target or a mapping does not touch the parameters
    // of the others.
    const int volumeIndex = layerBase (0) + LAYER_VOLUME;
    const int panIndex = layerBase (0) + LAYER_PAN;
    const int sendIndex = layerBase (0) + LAYER_FX_SEND;
    const int gatePatternIndex = PARAM_FX_PARAMS + 4 * 5; // the first pattern of effect unit 0

    // A map entry that binds a controller to a parameter, as the processor
    // stores it.
    float mapEntryFor (int index)
    {
        // Index 256 becomes 0.50390625. Between 0.5 and 1 a float holds every multiple of 1/65536
        // exactly, so neighbouring indices below 32768 never round to the same entry.
        return (float) index / 65536.0f + 0.5f;
    }

    juce::String valueText (double value)
    {
        return juce::String (value, 1);
    }
}

// Only references are kept, so the processor, the look and the sheet must all outlive the gallery.
WidgetGallery::WidgetGallery (PluginProcessor& p, myLookAndFeel& l, ContactSheet& s)
    : processor (p), look (l), sheet (s)
{
}

int WidgetGallery::scaled (int pixels) const
{
    // Rounds to the nearest pixel rather than cutting off: 24 at scale 0.7 is 16.8 and becomes 17.
    return (int) std::lround ((float) pixels * scale);
}

void WidgetGallery::add (juce::Component& widget, const juce::String& name, const juce::String& state)
{
    // Only when it is not yet: making a button visible sets its state anew
    // from the mouse, which would undo a press set up for the picture.
    if (! widget.isVisible())
        widget.setVisible (true);

    // The widget is needed only during this call. The sheet gets an image and no reference to the
    // component, which is why callers can build widgets as locals and let them go right after.
    add (PopupWindowSnapshots::snapshotOf (widget), name, state);
}

void WidgetGallery::add (const juce::Image& picture, const juce::String& name, const juce::String& state)
{
    sheet.addCell (picture, name, state);
}

void WidgetGallery::addSection (float windowScale)
{
    // Has to come first: the font height, the heading, scaled() and the bitmaps loaded by the
    // helpers all read this member. Scale 1.0 asks for the font height of factor 2.0, scale 0.5
    // for that of 1.0.
    scale = windowScale;

    // What the main view does when it opens at this scale: the menus, combo
    // boxes and alert boxes share one font height that follows the window.
    myLookAndFeel::setGlobalFontHeight ((float) myLookAndFeel::fontHeightForGuiFactor (2.0f * scale));

    // The value boxes size their text from the window scale in the settings.
    if (processor.settings != nullptr)
        processor.settings->setValue ("scale", (double) scale);

    sheet.beginSection ("scale " + juce::String (scale, 1));

    // The order of these calls is the order in which pictures reach the sheet. Buttons share a row
    // with menus, value boxes with pictures, and labels with bitmap captions, so no new row is
    // begun between those pairs.
    addKnobs();
    sheet.beginRow();
    addFaders();
    sheet.beginRow();
    addButtons();
    addMenus();
    sheet.beginRow();
    addValueBoxes();
    addPictures();
    sheet.beginRow();
    addLabels();
    addBitmapCaptions();
    sheet.beginRow();
    addDisplays();
    sheet.beginRow();
    addPopupWindows();
}

//==============================================================================
void WidgetGallery::addKnobs()
{
    struct Strip { const char* image; const char* shortName; int index; };
    const Strip strips[] { { "big_volume__137_frames_png", "big_volume", volumeIndex },
                           { "big_pan__137_frames_png", "big_pan", panIndex } };

    for (const auto& strip : strips)
    {
        // Without a frame count, CBitmap treats a strip more than 20 times as tall as it is wide
        // as square frames and derives the height from the rounded width. A strip of 50 by 6850 at
        // scale 0.7 becomes 35 by 4795, still 137 squares, so the width serves as both sides of
        // the knob.
        CBitmap bitmap (strip.image, scale);
        const CRect bounds (0, 0, bitmap.getWidth(), bitmap.getWidth());

        for (double value : { 0.0, 0.5, 1.0 })
        {
            myKnob knob (bounds, nullptr, strip.index, &bitmap.getImage(), &processor);
            // Moves the knob without calling its listeners; the value is there only for the
            // picture.
            knob.setValue (value, juce::dontSendNotification);
            add (knob, "myKnob", juce::String (strip.shortName) + ", " + valueText (value) + ", frame "
                                     + juce::String (knob.frameFor (value)) + "/" + juce::String (knob.numFrames));
        }
    }

    // The learn glow, switched the way the knob's own timer switches it: red
    // while the processor waits to latch the next controller to the knob's
    // parameter, green once a controller is mapped to it.
    CBitmap bitmap ("small_knobs_vol__137_frames_png", scale);
    const CRect bounds (0, 0, bitmap.getWidth(), bitmap.getWidth());

    {
        myKnob knob (bounds, nullptr, sendIndex, &bitmap.getImage(), &processor);
        knob.setValue (0.7, juce::dontSendNotification);
        // The target must be set before timerCallback(), which is called by hand so that the glow
        // is switched now and not at some later tick.
        processor.midiLearnTarget = sendIndex;
        knob.timerCallback();
        add (knob, "myKnob", "learning (red glow)");
        // Cleared only after the picture is taken. The next knob is bound to the same parameter
        // and is meant to show the mapped state, not the learning one.
        processor.midiLearnTarget = 0;
    }

    {
        const int controller = 7;
        // The map has one entry per controller number. The old entry is kept so that it can be put
        // back below.
        const float before = processor.getParameter (PARAM_ZMR_MAP + controller);
        processor.setParameter (PARAM_ZMR_MAP + controller, mapEntryFor (sendIndex));

        myKnob knob (bounds, nullptr, sendIndex, &bitmap.getImage(), &processor);
        knob.setValue (0.7, juce::dontSendNotification);
        knob.timerCallback();
        add (knob, "myKnob", "mapped to CC " + juce::String (controller) + " (green glow)");

        // Restored because addFaders() binds a fader to this same parameter, and later sections
        // use the same processor.
        processor.setParameter (PARAM_ZMR_MAP + controller, before);
    }
}

void WidgetGallery::addFaders()
{
    struct Strip { const char* image; const char* shortName; int frames; };
    // fader_81_frames holds 82 frames, whatever its name says.
    const Strip strips[] { { "big_fader_142_frames_png", "big_fader", 142 }, { "fader_81_frames_png", "fader_81", 82 } };

    for (const auto& strip : strips)
    {
        // With a frame count, CBitmap rounds the height of one frame and multiplies it, so the
        // division on the next line leaves no remainder. A frame 41 pixels high at scale 0.7
        // becomes 29, 82 of them make 2378, and 2378 / 82 is 29 again.
        CBitmap bitmap (strip.image, scale, strip.frames);
        const CRect bounds (0, 0, bitmap.getWidth(), bitmap.getHeight() / strip.frames);

        for (double value : { 0.0, 0.5, 1.0 })
        {
            mySlider2 fader (bounds, nullptr, volumeIndex, &bitmap.getImage(), strip.frames, &processor);
            fader.setValue (value, juce::dontSendNotification);
            add (fader, "mySlider2", juce::String (strip.shortName) + ", " + valueText (value) + ", frame "
                                         + juce::String (fader.frameFor (value)) + "/" + juce::String (fader.numFrames));
        }
    }

    CBitmap bitmap ("big_fader_142_frames_png", scale, 142);
    const CRect bounds (0, 0, bitmap.getWidth(), bitmap.getHeight() / 142);
    mySlider2 fader (bounds, nullptr, sendIndex, &bitmap.getImage(), 142, &processor);
    fader.setValue (0.7, juce::dontSendNotification);
    // Same order as for the learning knob: target, timer call, picture, and only then the reset.
    processor.midiLearnTarget = sendIndex;
    fader.timerCallback();
    add (fader, "mySlider2", "learning (red glow)");
    processor.midiLearnTarget = 0;
}

//==============================================================================
void WidgetGallery::addButtons()
{
    {
        CBitmap strip ("key_layers_png", scale, 2);
        const CRect bounds (0, 0, strip.getWidth(), strip.getHeight() / 2);

        myButton idle (bounds, nullptr, 1, &strip.getImage(), &processor);
        add (idle, "myButton", "key_layers, up");

        myButton held (bounds, nullptr, 1, &strip.getImage(), &processor);
        // Shown before it is pressed, so that add() finds it visible and leaves the pressed state
        // alone.
        held.setVisible (true);
        held.setState (juce::Button::buttonDown);
        add (held, "myButton", "key_layers, held down");
    }

    {
        CBitmap strip ("switch_png", scale, 2);
        const CRect bounds (0, 0, strip.getWidth(), strip.getHeight() / 2);

        for (bool on : { false, true })
        {
            myOnOff toggle (bounds, nullptr, layerBase (0) + LAYER_ON, &strip.getImage(), &processor);
            // The toggle state is separate from the mouse state, so it survives being made visible
            // in add() and needs no setVisible() here.
            toggle.setToggleState (on, juce::dontSendNotification);
            add (toggle, "myOnOff", on ? "switch, on" : "switch, off");
        }
    }

    {
        CBitmap strip ("tap_button_png", scale, 2);
        const CRect bounds (0, 0, strip.getWidth(), strip.getHeight() / 2);

        for (bool on : { false, true })
        {
            myButton1 button (bounds, nullptr, &strip.getImage());
            button.setVisible (true);
            if (on)
                button.setState (juce::Button::buttonDown);
            add (button, "myButton1", on ? "tap_button, on (held)" : "tap_button, off");
        }
    }

    {
        CBitmap font ("label_text_strip_png", scale, myLabelB::glyphRows);
        // The image passed in is the glyph strip, not a picture of the button, so the size comes
        // from scaled(): 100 by 32 at scale 1.0, 70 by 22 at 0.7.
        myKickTextButton kick (CRect (0, 0, scaled (100), scaled (32)), nullptr, "NEW", font.getImage(),
                               juce::Colour (0xFFB0B0B0), juce::Colour (0xFF303030));
        add (kick, "myKickTextButton", "caption \"NEW\"");
    }
}

void WidgetGallery::addMenus()
{
    {
        myMenu1 menu (CRect (0, 0, scaled (180), scaled (32)), nullptr);
        // Ids start at 1 because a JUCE combo box uses 0 for "nothing selected". setSelectedId()
        // below goes by these ids, not by position.
        menu.addItem ("Layers", 1);
        menu.addItem ("Effects", 2);
        menu.addItem ("Manager", 3);
        menu.setSelectedId (2, juce::dontSendNotification);
        add (menu, "myMenu1", "closed, \"Effects\" chosen");
    }

    {
        // Declared before the menu that is given its address, so it is destroyed after the menu.
        CBitmap background ("readout80_png", scale);
        myBgMenu menu (CRect (0, 0, background.getWidth(), background.getHeight() + 1), nullptr, PARAM_FX_TYPE,
                       &background, &processor);
        menu.addItem ("Reverb", 1);
        menu.addItem ("Delay", 2);
        menu.setSelectedId (1, juce::dontSendNotification);
        add (menu, "myBgMenu", "readout80, closed, \"Reverb\"");
    }

    {
        CBitmap background ("readout120_png", scale);
        myBgMenu2 menu (CRect (0, 0, background.getWidth(), background.getHeight()), nullptr, layerBase (0) + LAYER_PROGRAM,
                        &background, &processor);
        menu.addItem ("001 Grand Piano", 1);
        menu.addItem ("002 Bright Piano", 2);
        menu.setSelectedId (1, juce::dontSendNotification);
        add (menu, "myBgMenu2", "readout120, closed, \"001 Grand Piano\"");
    }
}

void WidgetGallery::addValueBoxes()
{
    // A box holds 0..1 and shows it as a whole number of its own range: the
    // value that shows `number` sits half a step above it, clear of the
    // truncation.
    auto valueShowing = [] (int number, int minimum, int maximum)
    {
        // For 265 in 20..300 this gives (245 + 0.5) / 280, about 0.8768. Multiplied by 280 that is
        // 245.5, which truncates to 245 and shows as 265; without the half, a tiny rounding error
        // could drop it to 264. The range must not be empty, as its width is the divisor.
        return ((float) (number - minimum) + 0.5f) / (float) (maximum - minimum);
    };

    {
        CBitmap background ("readout60_png", scale);
        myIntBox tempo (CRect (0, 0, background.getWidth(), background.getHeight()), nullptr, &background.getImage(),
                        &processor, "BPM ");
        // The range is set before the value, since the same 0..1 value stands for another number
        // in another range.
        tempo.minimum = 20;
        tempo.maximum = 300;
        tempo.setValue (valueShowing (265, tempo.minimum, tempo.maximum));
        // The caption reads the number back from the box, so it reports what the box made of the
        // value and not what was asked for.
        add (tempo, "myIntBox", "tempo, 20..300, " + juce::String (tempo.number));
    }

    CBitmap background ("readout30_png", scale);
    const CRect bounds (0, 0, background.getWidth(), background.getHeight());

    {
        myIntBox2 note (bounds, nullptr, layerBase (0) + LAYER_KEY_RANGE, &background.getImage(), &processor, 0);
        note.noteMode = true;
        // The range is not set here; the one the box was built with is read back, so the value
        // fits whatever that range is.
        note.setValue (valueShowing (60, note.minimum, note.maximum));
        add (note, "myIntBox2", "key range, note " + juce::String (note.number));
    }

    {
        // The last argument is negative to take width away from the text, and it is scaled with
        // the box: -16 at scale 1.0, -11 at 0.7.
        myIntBox2 transpose (bounds, nullptr, layerBase (0) + LAYER_TRANSPOSE, &background.getImage(), &processor,
                             -scaled (16));
        transpose.minimum = -24;
        transpose.maximum = 24;
        // -12 in -24..24 gives (12 + 0.5) / 48, about 0.2604, which leads back to step 12 above
        // -24.
        transpose.setValue (valueShowing (-12, transpose.minimum, transpose.maximum));
        add (transpose, "myIntBox2", "transpose, -24..24, text " + juce::String (scaled (16)) + " px narrower");
    }
}

void WidgetGallery::addPictures()
{
    CBitmap icon ("ico_tarvel2_png", scale);
    // The bitmap is already scaled, so its own size is used and must not go through scaled()
    // again.
    myPicture picture (CRect (0, 0, icon.getWidth(), icon.getHeight()), &icon);
    add (picture, "myPicture", "ico_tarvel2");

    CBitmap star ("star_yellow_png", scale);
    myPicture starPicture (CRect (0, 0, star.getWidth(), star.getHeight()), &star);
    add (starPicture, "myPicture", "star_yellow");
}

//==============================================================================
void WidgetGallery::addLabels()
{
    const CRect box (0, 0, scaled (160), scaled (24));

    myLabel label (box, "Volume");
    add (label, "myLabel", "\"Volume\"");

    myLabelEdit idle (box, "presetName", "Init");
    add (idle, "myLabelEdit", "\"Init\", idle");

    myLabelEdit editing (box, "presetName", "Init");
    editing.setVisible (true);
    // The text editor is a child that exists only while editing, so it has to be open when the
    // picture is taken.
    editing.showEditor();
    add (editing, "myLabelEdit", "\"Init\", editing");
    // Closes the editor before the label goes out of scope; true discards its contents.
    editing.hideEditor (true);

    myLabel2 status (box, "Ready", juce::Colour (0xFF111112), juce::Colour (0xFF969696), scaled (24), false);
    add (status, "myLabel2", "\"Ready\", plain");

    myLabel2 title (CRect (0, 0, scaled (200), scaled (48)), "Kaleon", juce::Colour (0xFF202020),
                    juce::Colour (0xFFE0E0E0), scaled (48), true);
    add (title, "myLabel2", "\"Kaleon\", bold");
}

void WidgetGallery::addBitmapCaptions()
{
    CBitmap font ("label_text_strip_png", scale, myLabelB::glyphRows);
    // The strip is one glyph wide, and that width also serves as the height of a caption line.
    const int glyph = font.getWidth();

    // Only the height is given. The width starts at 0, so any visible width has to come from the
    // label itself.
    myLabelB panelCaption (CRect (0, 0, 0, glyph), "MASTER VOLUME", font.getImage(), scale);
    add (panelCaption, "myLabelB", "\"MASTER VOLUME\"");

    myLabelC boxed (CRect (0, 0, scaled (220), scaled (32)), "LAYER 1 FX", font.getImage(), juce::Colour (0xFFC8C8C8),
                    juce::Colour (0xFF2A2A2A));
    add (boxed, "myLabelC", "\"LAYER 1 FX\"");
}

void WidgetGallery::addDisplays()
{
    // The gate display and the meter draw in fixed pixel sizes: only their
    // width follows the page.
    const int pattern = 0x9315;
    const float before = processor.getParameter (gatePatternIndex);
    // The displays below are given only the parameter's index, so the pattern reaches them through
    // the processor and must be stored before they are built.
    processor.setParameter (gatePatternIndex, clampaDisplay::valueOf (pattern));

    // One pitch per step, less the last two pixels of the final pitch: 16 steps with a pitch of 10
    // would give 158.
    const int cellsWidth = clampaDisplay::numSteps * clampaDisplay::cellPitch - 2;
    clampaDisplay gate (CRect (0, 0, cellsWidth, clampaDisplay::cellHeight), gatePatternIndex, &processor);
    add (gate, "clampaDisplay", "pattern 0x9315");

    // This width does not go through scaled(), so the display is 220 pixels wide in every section.
    clampaDisplay wide (CRect (0, 0, 220, clampaDisplay::cellHeight), gatePatternIndex, &processor);
    add (wide, "clampaDisplay", "wide (220 px), pattern 0x9315");

    // Put back only now, because both displays above show the same parameter.
    processor.setParameter (gatePatternIndex, before);

    // The height ends at the bottom edge of the right channel's row.
    const CRect meterBounds (0, 0, scaled (150), meterHorizontal::rightRowTop + meterHorizontal::rowHeight);

    meterHorizontal meter (meterBounds);
    meter.levelLeft = 0.1f;   // -20 dB
    meter.levelRight = 0.5f;  // -6 dB
    // Levels are written straight into the meter, then one tick is run by hand in place of its
    // timer.
    meter.timerCallback();
    add (meter, "meterHorizontal", "L -20 dB, R -6 dB");

    // A second meter rather than new levels in the first, so nothing from the earlier tick can
    // carry over.
    meterHorizontal clipping (meterBounds);
    clipping.levelLeft = 0.25f; // -12 dB
    clipping.levelRight = 1.0f; // full scale: the clip mark
    clipping.timerCallback();
    add (clipping, "meterHorizontal", "L -12 dB, R 0 dB (clip)");
}

void WidgetGallery::addPopupWindows()
{
    // The knob's parameter menu, shortened, with a ticked item, separators
    // and a submenu.
    juce::PopupMenu controllers;
    // The ids are 101, 107, 110 and 111, none of them 0, which a JUCE menu returns when it is
    // dismissed without a choice.
    for (int cc : { 1, 7, 10, 11 })
        controllers.addItem (100 + cc, "CC " + juce::String (cc));

    juce::PopupMenu menu;
    // The two information lines can share an id because both are disabled and cannot be chosen.
    menu.addItem (myKnob::menuInfoItem, processor.getParameterName (volumeIndex), false);
    menu.addItem (myKnob::menuInfoItem, processor.getParameterText (volumeIndex), false);
    menu.addSeparator();
    menu.addItem (myKnob::menuSetToDefault, DEFAULT_MENU_STR[3]);
    menu.addItem (myKnob::menuSetToMid, DEFAULT_MENU_STR[6]);
    menu.addSeparator();
    // The first true enables the item, the second ticks it.
    menu.addItem (myKnob::menuLatchToMidi, DEFAULT_MENU_STR[12], true, true);
    menu.addSubMenu (DEFAULT_MENU_STR[14], controllers);
    menu.addItem (myKnob::menuClearMidi, DEFAULT_MENU_STR[15]);

    // The second argument is the id of the item to highlight, so it must be one that was added to
    // this menu above.
    const auto opened = PopupWindowSnapshots::openedMenu (menu, myKnob::menuSetToMid);
    // If no window appeared, the invalid image is still handed to the sheet, with a state line
    // that says so.
    add (opened, "PopupMenu (myLookAndFeel)", opened.isValid() ? "opened, \"Set To Mid\" highlighted"
                                                               : "no menu window appeared");

    // The look is passed explicitly here, while the menu call above takes none.
    const auto alert = PopupWindowSnapshots::alertBox (look, "Save Preset",
                                                       "The preset \"Init\" has changed.\nSave it before loading another?",
                                                       "OK", "Cancel", juce::MessageBoxIconType::QuestionIcon);
    add (alert, "AlertWindow (myLookAndFeel)", "OK / Cancel, question icon");
}
