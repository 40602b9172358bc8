/*
 * Turns a placement into a pixel rectangle: the position comes from the base terms, the size from
 * the entry's rule. Base units pass through the layout factor here, while image pixels are used as
 * the lookup returns them.
 */
#include "editor/LayoutTable.h"

namespace LayoutTable
{
    juce::Rectangle<int> placedBounds (const Placement& p, float scale, const ImageSizeLookup& imageSize, int extraY)
    {
        const float s = ViewLayout::layoutFactor (scale);
        const int x = ViewLayout::sumOfTerms (p.x, s);
        const int y = ViewLayout::sumOfTerms (p.y, s) + extraY;

        // A given size asks for no image.
        const bool fromImage = p.size != Size::given && p.sizeImage != nullptr && imageSize;
        // Without an image the size stays 0 x 0, so a square entry becomes an empty rectangle at
        // its position.
        const auto image = fromImage ? imageSize (p.sizeImage) : juce::Point<int>();

        switch (p.size)
        {
            case Size::square:            return { x, y, image.x, image.x };
            case Size::wholeImage:        return { x, y, image.x, image.y };
            case Size::imageHigh:         return { x, y, ViewLayout::scaled (p.w, s), image.y };
            case Size::imageHighLessFour: return { x, y, ViewLayout::scaled (p.w, s), image.y - 4 };
            // The division drops a remainder: 41 pixels over 2 frames give 20.
            case Size::frame:             return { x, y, image.x, p.frames > 0 ? image.y / p.frames : image.y };
            case Size::imagePlusTwo:      return { x, y, image.x + 2, image.y + 2 };
            case Size::given:             break;
        }

        return { x, y, ViewLayout::scaled (p.w, s), ViewLayout::scaled (p.h, s) };
    }

    std::vector<float> steps (std::vector<float> terms, float step, int count)
    {
        // A count of 0 returns the terms unchanged.
        for (int i = 0; i < count; ++i)
            terms.push_back (step);
        return terms;
    }
}
