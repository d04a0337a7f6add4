#pragma once

#include "rules/HighScoreTables.h"

#include <functional>
#include <span>
#include <string>

// A local date and time as a table row keeps it.
struct TLocalTime {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};

// The local time from the system clock, or the hook's while one is set (tests).
TLocalTime LocalTimeNow();
void SetClockHook(std::function<TLocalTime()> hook);

// The row a score would take: the first from the top with a strictly lower
// score; -1 when there is none.
int EntrySlot(std::span<const THighScoreEntry> table, int score);

// Ranks the score into one table of HighScores(), filling its row for the
// player, then writes the tables of the colour count. A score that takes no
// row changes nothing and writes nothing.
void InsertEntry(std::span<THighScoreEntry> table, int score, int level, int colourCount,
                 const std::string& name, const std::string& email);
