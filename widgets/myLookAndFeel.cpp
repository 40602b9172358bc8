#include "widgets/myLookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The shared fonts are held as their height only. A juce::Font kept in a
    // static would outlive JUCE's font machinery at exit (its typeface is
    // released after the shutdown that frees the caches); a plain height has
    // nothing to release and hands out the same plain font.
    float& sharedFontHeight()
    {
        static float height = 13.0f;
        return height;
    }
}

myLookAndFeel::myLookAndFeel() = default;
myLookAndFeel::~myLookAndFeel() = default;

void myLookAndFeel::setKaleonColours()
{
    setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::Label::textColourId, juce::Colour (0xE6808080));
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::ComboBox::textColourId, juce::Colour (0xFF808080));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xFF000000));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xE6808080));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xFF303030));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xFFFFFFFF));
    setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xFF000000));
    setColour (juce::AlertWindow::textColourId, juce::Colour (0xE6808080));

    // A label being edited (a preset or layer name) shows a text editor; the
    // base look's dark-on-white editor colours leave typed and selected text
    // unreadable on the dark panels, so it gets light text on a dark field.
    setColour (juce::Label::textWhenEditingColourId, juce::Colour (0xFFFFFFFF));
    setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (0xFF202020));
    setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0xFF808080));
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF202020));
    setColour (juce::TextEditor::textColourId, juce::Colour (0xFFFFFFFF));
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0xFF505050));
    setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xFFFFFFFF));
    setColour (juce::CaretComponent::caretColourId, juce::Colour (0xFFFFFFFF));

    // JUCE's own file chooser (the one every desktop gets) sits on the alert
    // black. The base look writes its title and current folder in black,
    // unreadable there, and shows the files black on white, with a white
    // name box whose caret (white, above) cannot be seen: here the chooser
    // reads light on dark throughout, its boxes the same dark fields as a
    // name being typed. Scroll bar thumbs, nearly black in the base look,
    // show on dark lists. Kaleon's pages have no file lists and no list
    // boxes that take their ground from the look, so they are unchanged.
    setColour (juce::FileChooserDialogBox::titleTextColourId, juce::Colour (0xFFFFFFFF));
    setColour (juce::FileBrowserComponent::currentPathBoxBackgroundColourId, juce::Colour (0xFF202020));
    setColour (juce::FileBrowserComponent::currentPathBoxTextColourId, juce::Colour (0xFFFFFFFF));
    setColour (juce::FileBrowserComponent::currentPathBoxArrowColourId, juce::Colour (0xFF808080));
    setColour (juce::FileBrowserComponent::filenameBoxBackgroundColourId, juce::Colour (0xFF202020));
    setColour (juce::FileBrowserComponent::filenameBoxTextColourId, juce::Colour (0xFFFFFFFF));
    setColour (juce::ListBox::backgroundColourId, juce::Colour (0xFF181818));
    setColour (juce::DirectoryContentsDisplayComponent::textColourId, juce::Colour (0xFFC0C0C0));
    setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, juce::Colour (0xFF505050));
    setColour (juce::DirectoryContentsDisplayComponent::highlightedTextColourId, juce::Colour (0xFFFFFFFF));
    setColour (juce::ScrollBar::thumbColourId, juce::Colour (0x40FFFFFF));
}

juce::Font myLookAndFeel::globalPopupMenuFont()
{
    return juce::Font (sharedFontHeight(), juce::Font::plain);
}

juce::Font myLookAndFeel::globalComboBoxFont()
{
    return juce::Font (sharedFontHeight(), juce::Font::plain);
}

void myLookAndFeel::setGlobalFontHeight (float height)
{
    sharedFontHeight() = height;
}

int myLookAndFeel::fontHeightForGuiFactor (float s)
{
    if (! (s > 0.0f))
        s = 1.0f;

    const float scaled = 13.0f * s;
    return (int) (scaled + 0.5f);
}

juce::Font myLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return juce::Font (14.0f, juce::Font::bold);
}

juce::AlertWindow* myLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                     const juce::String& button1, const juce::String& button2,
                                                     const juce::String& button3, juce::MessageBoxIconType iconType,
                                                     int numButtons, juce::Component* associatedComponent)
{
    auto* window = new juce::AlertWindow (title, message, iconType, associatedComponent);

    if (numButtons == 1)
    {
        window->addButton (button1, 0, juce::KeyPress (juce::KeyPress::escapeKey),
                           juce::KeyPress (juce::KeyPress::returnKey));
        return window;
    }

    // Each button answers to the first letter of its text, unless both texts
    // start alike: then the letter belongs to the first.
    const juce::KeyPress key1 ((int) juce::CharacterFunctions::toLowerCase (button1[0]), 0, 0);
    juce::KeyPress key2 ((int) juce::CharacterFunctions::toLowerCase (button2[0]), 0, 0);

    if (key1 == key2)
        key2 = juce::KeyPress();

    if (numButtons == 2)
    {
        window->addButton (button1, 1, juce::KeyPress (juce::KeyPress::returnKey), key1);
        window->addButton (button2, 0, juce::KeyPress (juce::KeyPress::escapeKey), key2);
    }
    else if (numButtons == 3)
    {
        window->addButton (button1, 1, key1);
        window->addButton (button2, 2, key2);
        window->addButton (button3, 0, juce::KeyPress (juce::KeyPress::escapeKey));
    }

    return window;
}

void myLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                                  const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    g.fillAll (alert.findColour (juce::AlertWindow::backgroundColourId));

    int icon = std::min (130, alert.getHeight() + 20);

    // With a text box or a third button the window is taller than its text;
    // the icon keeps to the text's height.
    if (alert.containsAnyExtraComponents() || alert.getNumButtons() > 2)
        icon = std::min (icon, textArea.getHeight() + 50);

    const juce::Rectangle<int> iconRect (-(icon / 10), -(icon / 10), icon, icon);
    int iconSpace = 0;

    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        juce::Path shape;
        juce::uint32 colour;
        char character;

        if (alert.getAlertType() == juce::MessageBoxIconType::WarningIcon)
        {
            colour = 0x55FF5555;
            character = '!';
            const auto r = iconRect.toFloat();
            shape.addTriangle (r.getX() + r.getWidth() * 0.5f, r.getY(),
                               r.getRight(), r.getBottom(),
                               r.getX(), r.getBottom());
            shape = shape.createPathWithRoundedCorners (5.0f);
        }
        else if (alert.getAlertType() == juce::MessageBoxIconType::InfoIcon)
        {
            colour = 0x605555FF;
            character = 'i';
            shape.addEllipse (iconRect.toFloat());
        }
        else
        {
            colour = 0x40B69900;
            character = '?';
            shape.addEllipse (iconRect.toFloat());
        }

        // The character is cut out of the shape rather than painted on it.
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText (juce::Font ((float) icon * 0.9f, juce::Font::bold),
                              juce::String::charToString ((juce::juce_wchar) (juce::uint8) character),
                              (float) iconRect.getX(), (float) iconRect.getY(),
                              (float) iconRect.getWidth(), (float) iconRect.getHeight(),
                              juce::Justification::centred, 1);
        glyphs.createPath (shape);
        shape.setUsingNonZeroWinding (false);

        g.setColour (juce::Colour (colour));
        g.fillPath (shape);

        iconSpace = 80;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    textLayout.draw (g, juce::Rectangle<int> (textArea.getX() + iconSpace, textArea.getY(),
                                              textArea.getWidth() - iconSpace, textArea.getHeight())
                            .toFloat());

    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (0, 0, alert.getWidth(), alert.getHeight());
}

int myLookAndFeel::getAlertBoxWindowFlags()
{
    return juce::ComponentPeer::windowAppearsOnTaskbar | juce::ComponentPeer::windowHasDropShadow;
}

int myLookAndFeel::getAlertWindowButtonHeight()
{
    return (int) ((double) globalPopupMenuFont().getHeight() * 1.7);
}

juce::Font myLookAndFeel::getAlertWindowMessageFont()
{
    return globalPopupMenuFont();
}

juce::Font myLookAndFeel::getAlertWindowFont()
{
    return globalPopupMenuFont();
}

juce::Font myLookAndFeel::getPopupMenuFont()
{
    return globalPopupMenuFont().boldened();
}

void myLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                                  int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    // Nothing: a combo box shows its text, and the image menus paint their
    // own background. The file chooser's folder box is the exception: it lies
    // on a plain ground and needs its field and arrow to read as a box.
    if (isFileBrowserPathBox (box))
        juce::LookAndFeel_V3::drawComboBox (g, width, height, isButtonDown, buttonX, buttonY, buttonW, buttonH, box);
}

juce::Font myLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return globalComboBoxFont();
}

void myLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The folder box's text keeps clear of the arrow drawn beside it.
    if (isFileBrowserPathBox (box))
    {
        juce::LookAndFeel_V3::positionComboBoxText (box, label);
        return;
    }

    const juce::Font font = getComboBoxFont (box).boldened();
    const float fontHeight = font.getHeight();
    const int w = box.getWidth();
    const int h = box.getHeight();

    if (h >= 26)
    {
        label.setBounds (1, 3, w - 2, h - 4);
    }
    else
    {
        // Centred on the font's height; the height is cut off at the box's
        // bottom edge, counted from the box's top.
        const float y = (float) (h - fontHeight) * 0.5f;
        label.setBounds (1, (int) y, w - 2, (int) std::min (y + fontHeight, (float) h));
    }

    label.setFont (font);
}

void myLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const int w = label.getWidth();
    const int h = label.getHeight();

    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    // isEnabled() is false when any parent is disabled as well.
    if (label.isBeingEdited())
    {
        if (label.isEnabled())
            g.setColour (label.findColour (juce::Label::outlineColourId));
    }
    else
    {
        const float alpha = label.isEnabled() ? 1.0f : 0.5f;
        const juce::Font font (getLabelFont (label));

        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (font);

        const auto border = label.getBorderSize();
        const juce::Rectangle<int> textArea (border.getLeft(), border.getTop(),
                                             w - 2 * border.getLeft(), h - 2 * border.getTop());

        const float ratio = h > 0 ? (float) w / (float) h : 0.0f;

        if (ratio < narrowLabelRatio)
        {
            // A narrow label has room for a few short lines, not one long
            // centred one: it reads from its top-left corner from now on.
            label.setJustificationType (juce::Justification::topLeft);
            g.drawFittedText (label.getText(), textArea, juce::Justification::topLeft, 3, 0.7f);
        }
        else
        {
            const int lines = std::max (1, (int) ((float) h / font.getHeight()));
            g.drawFittedText (label.getText(), textArea, label.getJustificationType(), lines,
                              label.getMinimumHorizontalScale());
        }

        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }

    g.drawRect (0, 0, w, h);
}

void myLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File& file,
                                        const juce::String& filename, juce::Image* icon,
                                        const juce::String& fileSizeDescription,
                                        const juce::String& fileTimeDescription, bool isDirectory,
                                        bool isItemSelected, int itemIndex,
                                        juce::DirectoryContentsDisplayComponent& list)
{
    // The base class draws the ground, the icon and the name; it would write
    // a file's size and date in a fixed dark grey that only a light list can
    // carry, so it gets them empty and they are written here in the row's own
    // text colour, a little dimmer than the name, where it would put them.
    juce::LookAndFeel_V3::drawFileBrowserRow (g, width, height, file, filename, icon, {}, {}, isDirectory,
                                              isItemSelected, itemIndex, list);

    if (width <= 450 || isDirectory)
        return;

    auto* listComponent = dynamic_cast<juce::Component*> (&list);
    const int colourId = isItemSelected ? juce::DirectoryContentsDisplayComponent::highlightedTextColourId
                                        : juce::DirectoryContentsDisplayComponent::textColourId;
    const auto colour = listComponent != nullptr ? listComponent->findColour (colourId) : findColour (colourId);

    const int sizeX = juce::roundToInt ((float) width * 0.7f);
    const int dateX = juce::roundToInt ((float) width * 0.8f);

    g.setColour (colour.withMultipliedAlpha (0.75f));
    g.setFont ((float) height * 0.5f);
    g.drawFittedText (fileSizeDescription, sizeX, 0, dateX - sizeX - 8, height, juce::Justification::centredRight, 1);
    g.drawFittedText (fileTimeDescription, dateX, 0, width - 8 - dateX, height, juce::Justification::centredRight, 1);
}

bool myLookAndFeel::isFileBrowserPathBox (const juce::ComboBox& box)
{
    return dynamic_cast<const juce::FileBrowserComponent*> (box.getParentComponent()) != nullptr;
}
