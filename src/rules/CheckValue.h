#pragma once

#include <cstdint>

struct THighScoreEntry;

// What the check value of a row covers. The server gets these in every
// upload request (the name length from the name it receives).
struct TCheckFields {
    std::int32_t Score;
    std::int32_t Level;
    std::int32_t NameLength;
    std::int32_t Year;
    std::int32_t Month;
    std::int32_t Day;
    std::int32_t Hour;
    std::int32_t Minute;
    std::int32_t ColourCount;
};

// FNV-1a over the nine values as whole 32-bit words, in the order above:
// start at 2166136261, then for each value v: h = (h xor v) * 16777619 mod 2^32.
std::int32_t CheckValue(const TCheckFields& fields);

TCheckFields CheckFieldsOf(const THighScoreEntry& entry, int colourCount);
