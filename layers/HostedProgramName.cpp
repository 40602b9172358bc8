#include "layers/HostedProgramName.h"

#include "platform/Utf8Text.h"

#include <array>
#include <cstring>
#include <limits>
#include <vector>

// Inside a namespace of their own, as JUCE includes them.
namespace Vst2
{
#include <pluginterfaces/vst2.x/aeffect.h>
#include <pluginterfaces/vst2.x/aeffectx.h>
}

namespace
{
    // VST 2 promises 24 bytes and a zero; instruments write far more, and
    // JUCE offers 256 bytes. Whatever an instrument writes past this buffer
    // it would write past JUCE's as well.
    constexpr size_t kNameBufferSize = 1024;

    // Windows-1252. Bytes below 0x80 and from 0xa0 on are the code points of
    // the same value; the five bytes the code page leaves unassigned (0x81,
    // 0x8d, 0x8f, 0x90, 0x9d) read as U+FFFD, the replacement character, so
    // that a byte no one can read shows as one rather than as an invisible
    // control character.
    juce::juce_wchar fromWindows1252 (unsigned char byte)
    {
        static constexpr std::array<juce::juce_wchar, 32> from0x80 {
            0x20ac, 0xfffd, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,
            0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0xfffd, 0x017d, 0xfffd,
            0xfffd, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
            0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0xfffd, 0x017e, 0x0178
        };

        return byte >= 0x80 && byte < 0xa0 ? from0x80[(size_t) (byte - 0x80)] : (juce::juce_wchar) byte;
    }

    // Whether the instance is hosted through JUCE's VST 2 format, asked
    // without a call into the instrument.
    bool isHostedAsVst2 (juce::AudioPluginInstance& instance)
    {
        struct Visitor : juce::ExtensionsVisitor
        {
            void visitVSTClient (const VSTClient&) override { found = true; }
            bool found = false;
        };

        Visitor visitor;
        instance.getExtensions (visitor);
        return visitor.found;
    }
}

juce::String HostedProgramName::textOf (const char* bytes, size_t numBytes)
{
    if (bytes == nullptr || numBytes == 0)
        return {};

    if (numBytes <= (size_t) std::numeric_limits<int>::max() && Utf8Text::isStrictUtf8 (bytes, numBytes))
        return juce::String::fromUTF8 (bytes, (int) numBytes).trim();

    std::vector<juce::juce_wchar> characters;
    characters.reserve (numBytes + 1);

    for (size_t i = 0; i < numBytes; ++i)
        characters.push_back (fromWindows1252 ((unsigned char) bytes[i]));

    characters.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (characters.data())).trim();
}

juce::String HostedProgramName::read (juce::AudioPluginInstance& instance, int index)
{
    if (! isHostedAsVst2 (instance))
        return instance.getProgramName (index);

    const int numPrograms = instance.getNumPrograms();

    if (index < 0 || numPrograms <= 0)
        return {};

    std::vector<char> buffer (kNameBufferSize, 0);

    if (index == instance.getCurrentProgram())
    {
        juce::VSTPluginFormat::dispatcher (&instance, Vst2::effGetProgramName, 0, 0, buffer.data(), 0.0f);
    }
    else if (juce::VSTPluginFormat::dispatcher (&instance, Vst2::effGetProgramNameIndexed,
                                                juce::jmin (index, numPrograms - 1), -1, buffer.data(), 0.0f) == 0)
    {
        return {};
    }

    const auto* zero = std::memchr (buffer.data(), 0, buffer.size());
    const auto length = zero != nullptr ? (size_t) (static_cast<const char*> (zero) - buffer.data()) : buffer.size();
    return textOf (buffer.data(), length);
}
