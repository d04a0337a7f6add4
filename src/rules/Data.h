#pragma once

#include "rules/HighScoreTables.h"

#include "rules/LocalTime.h"

#include <span>
#include <string>

// The row a score would take: the first from the top with a strictly lower
// score; -1 when there is none.
int EntrySlot(std::span<const THighScoreEntry> table, int score);

// Ranks the score into table, one of the four of tables, filling its row for
// the player at the time now, then writes tables to the file of the colour
// count. A score that takes no row changes nothing and writes nothing.
void InsertEntry(THighScoreTables& tables, std::span<THighScoreEntry> table, int score, int level,
                 int colourCount, const std::string& name, const std::string& email, const TLocalTime& now);
