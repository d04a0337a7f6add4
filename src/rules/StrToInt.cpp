/*
 * Turns text into a 32-bit integer in layers: ParseInteger takes off blanks, sign and radix
 * prefix, ReadDigits gathers the digits under a range limit, and StrToInt turns a missing result
 * into an exception that quotes the text.
 */
#include "rules/StrToInt.h"

#include <cctype>
#include <optional>

namespace {

std::optional<int> DigitValue(char c, int radix)
{
    // The ctype functions are undefined for negative values, which a plain char may hold.
    const auto u = static_cast<unsigned char>(c);
    int value = 0;
    if (std::isdigit(u))
        value = u - '0';
    else if (radix == 16 && std::isxdigit(u))
        value = std::toupper(u) - 'A' + 10;
    else
        return std::nullopt;
    return value;
}

// Hexadecimal takes the full 32 bits ("$8000000F" is a system colour);
// decimal must fit the signed range.
std::optional<std::int32_t> ReadDigits(const std::string& text, std::size_t at, int radix, bool negative)
{
    if (at >= text.size())
        return std::nullopt;
    // A negative decimal may have the magnitude 2147483648, one more than a positive one, so that
    // the lowest 32-bit value can be read.
    const std::uint64_t limit = radix == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    std::uint64_t value = 0;
    for (; at < text.size(); ++at) {
        const auto digit = DigitValue(text[at], radix);
        if (!digit)
            return std::nullopt;
        value = value * static_cast<unsigned>(radix) + static_cast<unsigned>(*digit);
        // Checked after each digit, so value never exceeds 32 bits before the next multiplication
        // and cannot wrap.
        if (value > limit)
            return std::nullopt;
    }
    // Unsigned negation wraps: "-5" gives the low bits FFFFFFFB, which read as -5, and "$FFFFFFFF"
    // likewise becomes -1.
    const auto bits = static_cast<std::uint32_t>(negative ? (0 - value) : value);
    return static_cast<std::int32_t>(bits);
}

std::optional<std::int32_t> ParseInteger(const std::string& text)
{
    // Only leading blanks are skipped; "12 " fails at its last character.
    std::size_t at = text.find_first_not_of(' ');
    if (at == std::string::npos)
        return std::nullopt;
    const bool negative = text[at] == '-';
    if (text[at] == '-' || text[at] == '+')
        ++at;
    if (at < text.size() && text[at] == '$')
        return ReadDigits(text, at + 1, 16, negative);
    if (at + 1 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X'))
        return ReadDigits(text, at + 2, 16, negative);
    return ReadDigits(text, at, 10, negative);
}

}

std::int32_t StrToInt(const std::string& text)
{
    if (const auto value = ParseInteger(text))
        return *value;
    throw Exception("'" + text + "' is not a valid integer value");
}

Exception ListIndexError(int index)
{
    return Exception("List index out of bounds (" + std::to_string(index) + ")");
}
