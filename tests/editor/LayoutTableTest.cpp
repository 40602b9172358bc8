/*
 * Checks how LayoutTable turns a placement into a rectangle and how a built table is searched,
 * with no view or component made. makeItems chains Entry builders into a list, Table keeps that
 * list for lookups by kind and slot or by predicate, and imageSize plays the part of the loaded
 * images. Base terms are multiplied by twice the scale, so 0.5 leaves them as written and 1.0
 * doubles them. Image sizes go in unscaled, because the lookup already answers in window pixels.
 */
#include <gtest/gtest.h>

#include "editor/LayoutTable.h"

#include <string>
#include <vector>

// The machinery every page's layout table shares: how a placement's rule
// turns base terms and an image's size into a rectangle, and how a table
// built with the builder finds its items.

namespace layoutTableTest
{

using LayoutTable::Size;

enum class Kind
{
    knob,
    caption
};

struct Item : LayoutTable::ItemBase<Kind>
{
    // The caption in makeItems leaves this unset, and the last test reads the -1 back.
    int extra = -1;
};

// Entry hands itself to Builder as a type argument, so a chain through the inherited setters can
// still end in extra.
struct Entry : LayoutTable::Builder<Item, Entry>
{
    using Builder::Builder;
    Entry& extra (int e) { item.extra = e; return *this; }
};

std::vector<Item> makeItems()
{
    // The order matters: the last test names the items by position, and find has to meet knob 1 at
    // index 2 before its duplicate at index 3.
    std::vector<Item> list;
    list.push_back (Entry (Kind::knob).slot (0).image ("strip").square().at ({ 10 }, { 20 }).extra (1));
    list.push_back (Entry (Kind::caption).slot (0).text ("A").given (30, 10).at ({ 10 }, { 20, 41 }));
    list.push_back (Entry (Kind::knob).slot (1).image ("strip").square().at ({ 10, 52 }, { 20 }).extra (2));
    // A second knob 1: find gives the first.
    list.push_back (Entry (Kind::knob).slot (1).image ("strip").square().at ({ 0 }, { 0 }).extra (3));
    return list;
}

using Table = LayoutTable::Table<Item, makeItems>;

// Images as a view holds them at the window scale: "strip" 47 x 4700, "pic" 80 x 30.
juce::Point<int> imageSize (const char* name)
{
    // Compared as text, since two const char* would be compared by address. A name other than
    // "strip" gets the size of "pic".
    return std::string (name) == "strip" ? juce::Point<int> (47, 4700) : juce::Point<int> (80, 30);
}

struct RuleCase
{
    const char* what;
    LayoutTable::Placement placement;
    float scale;
    int extraY;
    juce::Rectangle<int> expected;
};

TEST (LayoutTable, EachSizeRuleGivesItsRectangle)
{
    // The deduced return type copies the Entry out, so a row does not refer to the builder made
    // inside the lambda.
    const auto at = [] (std::vector<float> x, std::vector<float> y) { return Entry (Kind::knob).at (x, y); };

    // At 0.625 the factor is 1.25: 577 -> 721.25 -> 721, 90 -> 112.5 -> 113,
    // 52 -> 65, 150 -> 187.5 -> 188, 16 -> 20.
    const RuleCase cases[] {
        { "given, at the smallest window", at ({ 100 }, { 50 }).given (150, 16), 0.5f, 0, { 100, 50, 150, 16 } },
        { "given, each term rounded, a negative one subtracted", at ({ 577, -90 }, { 50 }).given (150, 16), 0.625f, 0,
          { 721 - 113, 63, 188, 20 } },
        { "a row's steps rounded each", at ({ 10, 52, 52 }, { 0 }).given (1, 1), 0.625f, 0, { 13 + 65 + 65, 0, 1, 1 } },
        { "square of the image's width", at ({ 10 }, { 20 }).image ("strip").square(), 1.0f, 0, { 20, 40, 47, 47 } },
        { "whole image", at ({ 10 }, { 20 }).image ("pic").wholeImage(), 0.5f, 0, { 10, 20, 80, 30 } },
        { "base width, image high", at ({ 10 }, { 20 }).image ("pic").imageHigh (72), 1.0f, 0, { 20, 40, 144, 30 } },
        { "base width, image high less four", at ({ 10 }, { 20 }).image ("pic").imageHighLessFour (72), 0.5f, 0,
          { 10, 20, 72, 26 } },
        { "one frame of a strip", at ({ 10 }, { 20 }).image ("strip").frame (100), 0.5f, 0, { 10, 20, 47, 47 } },
        { "a strip of no frames is all of it", at ({ 10 }, { 20 }).image ("strip").frame (0), 0.5f, 0,
          { 10, 20, 47, 4700 } },
        { "the size image, not the one drawn", at ({ 10 }, { 20 }).draws ("strip").sizedBy ("pic").wholeImage(), 0.5f, 0,
          { 10, 20, 80, 30 } },
        { "image plus two pixels at every scale", at ({ 10 }, { 20 }).image ("pic").imagePlusTwo(), 1.0f, 0,
          { 20, 40, 82, 32 } },
        { "pixels down after scaling", at ({ 10 }, { 20 }).given (5, 5), 1.0f, -3, { 20, 37, 10, 10 } },
        { "a scale not above 0 is the factor 1", at ({ 10 }, { 20 }).given (5, 5), 0.0f, 0, { 10, 20, 5, 5 } },
    };

    // The row "base width, image high" at scale 1.0 has the factor 2: x 10 -> 20, y 20 -> 40 and
    // width 72 -> 144, while the height stays the picture's 30. The pixel shift comes after
    // scaling: y 20 -> 40, less 3 gives 37.
    for (const auto& c : cases)
        EXPECT_EQ (LayoutTable::placedBounds (c.placement, c.scale, imageSize, c.extraY), c.expected) << c.what;
}

TEST (LayoutTable, AsksForAnImageOnlyWhenTheRuleNeedsOne)
{
    std::vector<std::string> asked;
    // Notes the name before it answers. The list is captured by reference, so requests add up over
    // the calls below.
    const LayoutTable::ImageSizeLookup counting = [&asked] (const char* name)
    {
        asked.push_back (name);
        return imageSize (name);
    };
    const auto bounds = [] (const Item& item, const LayoutTable::ImageSizeLookup& lookup)
    { return LayoutTable::placedBounds (item, 0.5f, lookup); };

    // A given size asks for nothing, even where a size image is named.
    EXPECT_EQ (bounds (Entry (Kind::caption).image ("pic").given (30, 10).at ({ 10 }, { 20 }), counting),
               juce::Rectangle<int> (10, 20, 30, 10));
    EXPECT_TRUE (asked.empty());

    EXPECT_EQ (bounds (Entry (Kind::knob).image ("strip").square().at ({ 10 }, { 20 }), counting).getWidth(), 47);
    EXPECT_EQ (asked, std::vector<std::string> { "strip" });

    // Without a lookup, or without a size image, the image's size counts as nothing.
    EXPECT_EQ (bounds (Entry (Kind::knob).image ("pic").wholeImage().at ({ 10 }, { 20 }), {}),
               juce::Rectangle<int> (10, 20, 0, 0));
    // draws names the picture to draw but no size image, so the height is 0 while the base width
    // 72 still counts.
    EXPECT_EQ (bounds (Entry (Kind::knob).draws ("pic").imageHigh (72).at ({ 10 }, { 20 }), counting),
               juce::Rectangle<int> (10, 20, 72, 0));
    // Still the one request made for the square knob.
    EXPECT_EQ (asked.size(), 1u);
}

TEST (LayoutTable, BuildsItsItemsOnceAndFindsTheFirstMatch)
{
    const auto& items = Table::items();
    ASSERT_EQ (items.size(), 4u);
    // The same address on a second call means the list is kept, so pointers to its items can be
    // compared below.
    EXPECT_EQ (&Table::items(), &items);

    // The builder fills the fields it names and leaves the others at their defaults.
    EXPECT_EQ (items[0].kind, Kind::knob);
    EXPECT_STREQ (items[0].image, "strip");
    EXPECT_STREQ (items[0].sizeImage, "strip");
    EXPECT_EQ (items[0].size, Size::square);
    EXPECT_EQ (items[0].text, nullptr);
    EXPECT_EQ (items[1].extra, -1);
    EXPECT_STREQ (items[1].text, "A");
    EXPECT_EQ (items[1].image, nullptr);
    EXPECT_EQ (items[1].y, (std::vector<float> { 20, 41 }));

    EXPECT_EQ (&Table::find (Kind::knob, 1), &items[2]);
    EXPECT_EQ (&Table::find (Kind::caption, 0), &items[1]);
    // The predicate reaches the second knob 1, which a search by kind and slot stops short of.
    EXPECT_EQ (&Table::find ([] (const Item& i) { return i.extra == 3; }), &items[3]);
}

} // namespace layoutTableTest
