#pragma once

#include "rules/Data.h"

#include <string>

// An exclusive hold on the table file of a colour count, shared by every game
// on the machine through a lock file beside it ("hiN.bkx.lock"), for one
// read, insert and write. A second game saving at the same moment waits for
// it; after a while it gives up with the save's error.
class TTableLock {
public:
    explicit TTableLock(int colourCount);
    ~TTableLock();
    TTableLock(const TTableLock&) = delete;
    TTableLock& operator=(const TTableLock&) = delete;

private:
    int FFile;
};

// Saves the game's result as every game saves it: under the table's lock, into
// the tables as the file holds them now, so that no other game's entry is lost.
// The tables are left as saved.
void SaveResultLocked(THighScoreTables& tables, const TGameResult& result, int level, int colourCount,
                      const std::string& name, const std::string& email, const TLocalTime& now);
