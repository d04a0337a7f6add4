#pragma once

#include "rules/HighScoreTables.h"
#include "rules/LocalTime.h"

#include <string>

// A table row with the fields given and no check value; a name or an address
// too long for the row is cut to fit.
THighScoreEntry Entry(const std::string& name, const std::string& email, int score, int level, const TLocalTime& at);

// The row as the game stores it in the colour count's table: signed with its
// check value.
THighScoreEntry SignedEntry(const std::string& name, const std::string& email, int score, int level,
                            const TLocalTime& at, int colourCount);

// A table row the check value's known figures were taken from: 1234 points at
// level 2 on 31 May 1999 at 14:05:09, with no check value of its own.
THighScoreEntry SampleEntry(const char* name, const char* email = "");
