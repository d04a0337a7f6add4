/*
 * Converts texts between Windows-1252 bytes and UTF-8, one character at a time. One way, a byte is
 * looked up as a code point and written as one to three UTF-8 bytes; the other way, a sequence is
 * decoded, turned into a single byte and skipped by its length.
 */
#include "server/Windows1252.h"

#include "rules/Windows1252.h"

namespace {

void AppendUtf8(std::string& text, char16_t codePoint)
{
    if (codePoint < 0x80) {
        text.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        // The euro sign, 0x20AC, becomes E2 82 AC.
        text.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

// The code point of the UTF-8 sequence at text[at], and its length; 0xFFFF
// for a broken sequence (one byte long) or one beyond the first plane.
std::pair<char32_t, std::size_t> NextCodePoint(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char first = byte(0);
    if (first < 0x80)
        return {first, 1};
    // A length of 0 marks a continuation byte (0x80 to 0xBF), which cannot start a sequence.
    const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 0;
    if (length == 0 || at + length > text.size())
        return {0xFFFF, 1};
    // Keeps the first byte's share of the code point: its low five, four or three bits for a
    // length of two, three or four.
    char32_t codePoint = first & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return {0xFFFF, 1};
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    }
    return {codePoint > 0xFFFF ? 0xFFFF : codePoint, length};
}

}

std::string FromWindows1252(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (const char byte : bytes)
        AppendUtf8(text, Windows1252CodePoint(static_cast<unsigned char>(byte)));
    return text;
}

std::string ToWindows1252(std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    // Each round takes at least one byte and adds exactly one, so the loop ends and the space
    // reserved is enough.
    for (std::size_t at = 0; at < text.size();) {
        const auto [codePoint, length] = NextCodePoint(text, at);
        bytes.push_back(Windows1252Byte(static_cast<char16_t>(codePoint), true));
        at += length;
    }
    return bytes;
}
