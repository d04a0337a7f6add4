#pragma once

#include "rules/Graphics.h"

#include <cstdint>
#include <initializer_list>
#include <string>

// Reading the entries of a description file, each a text key=value.

// An entry belongs to a key when its first characters, in upper case, are the key.
bool HasKey(const std::string& entry, const char* key);
// The index of the first key of the list that the entry belongs to, or -1.
int FindKey(const std::string& entry, std::initializer_list<const char*> keys);

// What follows the first "=".
std::string EntryValue(const std::string& entry);
// A decorative picture's key: what comes before the first "=".
std::string EntryKey(const std::string& entry);

TColor ReadColour(const std::string& value);

struct TPosition {
    std::int32_t X = 0;
    std::int32_t Y = 0;
};
// x between the "=" and the first comma after it, y after the first comma.
TPosition ReadPosition(const std::string& entry);

// Sections "LEVEL_"n in any case, and n read as atoi reads it.
bool IsLevelSection(const std::string& name);
std::int32_t SectionLevel(const std::string& name);
