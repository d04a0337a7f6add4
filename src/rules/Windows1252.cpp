/*
 * Converts single characters between Windows-1252 bytes and code points, both ways from one table:
 * indexed by byte for reading, searched by value for writing. Outside 0x80..0x9F the two numbers
 * are equal.
 */
#include "rules/Windows1252.h"

#include <array>
#include <cstddef>

namespace {

// Code points of the bytes 0x80..0x9F; 0 where Windows-1252 defines none.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

bool IsUndefined(char16_t codePoint)
{
    return codePoint >= 0x80 && codePoint < 0xA0 && HighControls[codePoint - 0x80] == 0;
}

}

char16_t Windows1252CodePoint(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0 && HighControls[byte - 0x80] != 0)
        return HighControls[byte - 0x80];
    return byte;
}

char Windows1252Byte(char16_t codePoint, bool undefinedAsBytes)
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint < 0x100) || (undefinedAsBytes && IsUndefined(codePoint)))
        return static_cast<char>(codePoint);
    // The table's zeros cannot match here, as code point 0 has returned above; 0x20AC is found at
    // index 0 and gives byte 0x80.
    for (std::size_t i = 0; i < HighControls.size(); ++i)
        if (HighControls[i] == codePoint)
            return static_cast<char>(0x80 + i);
    return '?';
}
