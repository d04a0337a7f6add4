#pragma once

#include "rules/HighScoreTables.h"

#include "rules/LocalTime.h"
#include "rules/TGameResult.h"
#include "rules/TableStore.h"

#include <span>
#include <string>

// The row's date and time of play.
void SetPlayedAt(THighScoreEntry& entry, const TLocalTime& at);

// The row a score would take: the first from the top with a strictly lower
// score; -1 when there is none.
int EntrySlot(std::span<const THighScoreEntry> table, int score);

// Ranks the score into table, one of the four tables of a file, filling its
// row for the player at the time now. A score that takes no row changes
// nothing and returns false.
bool InsertEntry(std::span<THighScoreEntry> table, int score, int level, int colourCount, const std::string& name, const std::string& email, const TLocalTime& now);

// Inserts the game's result into each of the four tables it takes a row of,
// then writes the tables to the store's file of the colour count in one go, so
// that a failed write leaves the file as it was. Nothing is written when no
// score takes a row.
void SaveResult(const TTableStore& store, THighScoreTables& tables, const TGameResult& result, int level,
                int colourCount, const std::string& name, const std::string& email, const TLocalTime& now);
