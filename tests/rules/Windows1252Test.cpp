/*
 * Checks the mapping between Windows-1252 bytes and code points in both directions, including the
 * five bytes the encoding leaves undefined.
 */
#include "rules/Windows1252.h"

#include <gtest/gtest.h>

namespace {

TEST(Windows1252, TheHighControlsReadAsTheirSignsAndTheUndefinedBytesAsThemselves)
{
    EXPECT_EQ(Windows1252CodePoint(0x41), u'A');
    EXPECT_EQ(Windows1252CodePoint(0x80), u'\u20AC');
    EXPECT_EQ(Windows1252CodePoint(0x9F), u'\u0178');
    EXPECT_EQ(Windows1252CodePoint(0xE9), u'\u00E9');
    EXPECT_EQ(Windows1252CodePoint(0x81), u'\u0081');
}

TEST(Windows1252, EveryByteOfTheEncodingWritesBack)
{
    for (int byte = 0; byte < 256; ++byte) {
        const char16_t codePoint = Windows1252CodePoint(static_cast<unsigned char>(byte));
        const bool undefined = byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
        // With true the five undefined bytes are written back from the code points of the same
        // number; with false they become question marks.
        EXPECT_EQ(Windows1252Byte(codePoint, true), static_cast<char>(byte)) << byte;
        EXPECT_EQ(Windows1252Byte(codePoint, false), undefined ? '?' : static_cast<char>(byte)) << byte;
    }
}

TEST(Windows1252, ACodePointOutsideTheEncodingIsAQuestionMark)
{
    // U+0080 and U+009F are refused even with true, since bytes 0x80 and 0x9F stand for other
    // signs.
    for (const char16_t codePoint : {u'\u0100', u'\u4E2D', u'\u0080', u'\u009F'}) {
        EXPECT_EQ(Windows1252Byte(codePoint, false), '?');
        EXPECT_EQ(Windows1252Byte(codePoint, true), '?');
    }
}

}
