#pragma once

#include "rules/HighScoreTables.h"

// A table row the check value's known figures were taken from: 1234 points at
// level 2 on 31 May 1999 at 14:05:09, with no check value of its own.
THighScoreEntry SampleEntry(const char* name, const char* email = "");
