/*
 * Ranks a finished game into the high score tables. SaveResult offers each of the four results to
 * its own table through InsertEntry, which finds the row with EntrySlot, moves the lower rows down
 * and fills the freed one. The tables change in memory first and go to the store once, after the
 * last insertion.
 */
#include "rules/Data.h"

#include "rules/CheckValue.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Copies at most limit characters and a terminator; the rest of the field stays.
template <std::size_t N>
void StoreText(char (&field)[N], const std::string& text, std::size_t limit)
{
    // The N - 1 bound keeps room for the terminator whatever the limit. A name of 100 characters
    // is cut to 89, with the terminator at index 89.
    const std::size_t length = std::min({text.size(), limit, N - 1});
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

void FillEntry(THighScoreEntry& entry, int score, int level, int colourCount, const std::string& name,
               const std::string& email, const TLocalTime& now)
{
    StoreText(entry.Name, name, 89);
    entry.Score = score;
    entry.Level = level;
    SetPlayedAt(entry, now);
    entry.Reserved1 = 0;
    // Must come after the name, score, level and time are stored, because CheckFieldsOf reads them
    // back from the row.
    entry.CheckValue = CheckValue(CheckFieldsOf(entry, colourCount));
    entry.Tag[0] = '?';
    entry.Tag[1] = '\0';
    StoreText(entry.Email, email, 129);
}

}

void SetPlayedAt(THighScoreEntry& entry, const TLocalTime& at)
{
    entry.Year = static_cast<std::uint16_t>(at.Year);
    entry.Month = static_cast<std::uint16_t>(at.Month);
    entry.Day = static_cast<std::uint16_t>(at.Day);
    entry.Hour = static_cast<std::uint16_t>(at.Hour);
    entry.Minute = static_cast<std::uint16_t>(at.Minute);
    entry.Second = static_cast<std::uint16_t>(at.Second);
}

int EntrySlot(std::span<const THighScoreEntry> table, int score)
{
    // A tie ranks below the rows that already hold the score: 40 against 50, 40, 40, 30 gives
    // index 3. Rows of zeros give a score of 0 no place.
    const auto slot = std::find_if(table.begin(), table.end(),
                                   [score](const THighScoreEntry& row) { return row.Score < score; });
    return slot == table.end() ? -1 : static_cast<int>(slot - table.begin());
}

bool InsertEntry(std::span<THighScoreEntry> table, int score, int level, int colourCount, const std::string& name, const std::string& email, const TLocalTime& now)
{
    const int slot = EntrySlot(table, score);
    if (slot < 0)
        return false;
    // Copies from the end because the ranges overlap; the last row drops out of the table.
    std::move_backward(table.begin() + slot, table.end() - 1, table.end());
    FillEntry(table[static_cast<std::size_t>(slot)], score, level, colourCount, name, email, now);
    return true;
}

void SaveResult(const TTableStore& store, THighScoreTables& tables, const TGameResult& result, int level,
                int colourCount, const std::string& name, const std::string& email, const TLocalTime& now)
{
    bool entered = false;
    const std::pair<std::span<THighScoreEntry>, std::int32_t> rounds[] = {
        {tables.Total, result.Total}, {tables.Level1, result.Level1}, {tables.Level2, result.Level2},
        {tables.Level3, result.Level3}};
    // The call stands left of the || so that it runs for every table; the other way round, the
    // first entry made would skip the remaining tables.
    for (const auto& [table, score] : rounds)
        entered = InsertEntry(table, score, level, colourCount, name, email, now) || entered;
    if (entered)
        store.Write(tables, colourCount);
}
