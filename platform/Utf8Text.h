#pragma once

#include <cstddef>

// The one rule for what bytes from outside (a file's content, a file name,
// the environment, a program argument, a hosted instrument's state) are text.
namespace Utf8Text
{
    // Whether the bytes are strict UTF-8 with no zero byte: every character
    // in its shortest form, no surrogate (U+D800 to U+DFFF), nothing above
    // U+10FFFF (so no lead byte from 0xf5 on), no stray continuation byte and
    // no sequence cut short by the end. Only such bytes decode to characters
    // that write back as the same bytes and can be shown; JUCE's decoder
    // steps over a sequence by the length its first byte announces, so only
    // they keep it inside them.
    bool isStrictUtf8 (const void* data, std::size_t numBytes);

    // The same, for bytes up to their terminating zero.
    bool isStrictUtf8 (const char* text);
}
