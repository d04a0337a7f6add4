#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

// One row of a table, laid out exactly as in the table file. Texts are
// Windows-1252 and zero-terminated; bytes after a terminator mean nothing.
struct THighScoreEntry {
    char Name[92];
    std::int32_t Score;
    std::int32_t Level;
    std::int32_t CheckValue;
    std::uint16_t Year;
    std::uint16_t Month;
    std::uint16_t Day;
    std::uint16_t Hour;
    std::uint16_t Minute;
    std::uint16_t Second;
    std::uint16_t Reserved1;
    char Tag[2];
    std::uint8_t Reserved2[8];
    char Email[130];
    std::uint8_t Reserved3[146];
};

// The whole content of one table file: a reserved header and four ranked tables.
struct THighScoreTables {
    std::uint8_t Reserved[320];
    THighScoreEntry Total[20];
    THighScoreEntry Level1[4];
    THighScoreEntry Level2[4];
    THighScoreEntry Level3[4];
};

// The file is the memory image of the record, with little-endian integers.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(THighScoreEntry) == 404);
static_assert(offsetof(THighScoreEntry, Score) == 92);
static_assert(offsetof(THighScoreEntry, Level) == 96);
static_assert(offsetof(THighScoreEntry, CheckValue) == 100);
static_assert(offsetof(THighScoreEntry, Year) == 104);
static_assert(offsetof(THighScoreEntry, Second) == 114);
static_assert(offsetof(THighScoreEntry, Reserved1) == 116);
static_assert(offsetof(THighScoreEntry, Tag) == 118);
static_assert(offsetof(THighScoreEntry, Reserved2) == 120);
static_assert(offsetof(THighScoreEntry, Email) == 128);
static_assert(offsetof(THighScoreEntry, Reserved3) == 258);
static_assert(sizeof(THighScoreTables) == 13248);
static_assert(offsetof(THighScoreTables, Total) == 320);
static_assert(offsetof(THighScoreTables, Level1) == 8400);
static_assert(offsetof(THighScoreTables, Level2) == 10016);
static_assert(offsetof(THighScoreTables, Level3) == 11632);

// The text of a field up to its terminator, or the whole field when a file
// left it without one.
template <std::size_t N>
std::string FieldText(const char (&field)[N])
{
    std::size_t length = 0;
    while (length < N && field[length] != '\0')
        ++length;
    return std::string(field, length);
}
