/*
 * Takes apart the key=value lines and section names of a skin description and turns their text
 * into colours, positions and level numbers. Colours and positions go through StrToInt, which
 * throws on malformed text, while a section's level is read leniently.
 */
#include "rules/SkinValues.h"

#include "rules/StrToInt.h"
#include "rules/TextCase.h"
#include "rules/TextParts.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

bool HasKey(const std::string& entry, const char* key)
{
    const std::size_t length = std::strlen(key);
    // Only the entry is put in upper case, so a key given with a small letter would never match.
    return UpperCase(entry.substr(0, length)) == key;
}

int FindKey(const std::string& entry, std::initializer_list<const char*> keys)
{
    int index = 0;
    for (const char* key : keys) {
        // The first match wins, so a key that begins another key must stand after the longer one.
        if (HasKey(entry, key))
            return index;
        ++index;
    }
    return -1;
}

std::string EntryValue(const std::string& entry)
{
    return TextAfter(entry, "=");
}

std::string EntryKey(const std::string& entry)
{
    return TextBefore(entry, "=");
}

TColor ReadColour(const std::string& value)
{
    return StrToInt(value);
}

TPosition ReadPosition(const std::string& entry)
{
    const std::int32_t x = StrToInt(TextBetween(entry, "=", ","));
    return {x, StrToInt(TextAfter(entry, ","))};
}

bool IsLevelSection(const std::string& name)
{
    return HasKey(name, "LEVEL_");
}

// The name must have passed IsLevelSection first: 6 is the length of "LEVEL_", and substr throws
// on a shorter name.
std::int32_t SectionLevel(const std::string& name)
{
    // As atoi reads, but a number past the 32-bit range is held at its end.
    const long level = std::strtol(name.substr(6).c_str(), nullptr, 10);
    return static_cast<std::int32_t>(std::clamp<long>(level, INT32_MIN, INT32_MAX));
}
