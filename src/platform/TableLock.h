#pragma once

#include "rules/Exception.h"
#include "rules/HighScoreTables.h"
#include "rules/LocalTime.h"
#include "rules/TGameResult.h"
#include "rules/TableStore.h"

#include <functional>
#include <string>

class QObject;

// An exclusive hold on the table of a colour count, shared by every game on
// the machine through a lock file beside the table's target ("hiN.bkx.lock"),
// for one read, insert and write. Games that reach one table through links
// lock the same file.
class TTableLock {
public:
    // Opens the lock file without holding it yet; a failure raises the save's error.
    TTableLock(const TTableStore& store, int colourCount);
    ~TTableLock();
    TTableLock(const TTableLock&) = delete;
    TTableLock& operator=(const TTableLock&) = delete;

    // Takes the hold unless another game has it.
    bool TryHold();

private:
    int FColourCount;
    int FFile;
};

// What one save enters: the game's result and the player as they were when
// Save was pressed.
struct TTableEntry {
    TGameResult Result;
    int Level = 0;
    int ColourCount = 0;
    std::string Name;
    std::string Email;
    TLocalTime Now;
};

// Saves the entry as every game saves it: under the table's lock, into the
// tables as the file holds them now, so that no other game's entry is lost.
// While another game holds the lock, the event loop runs on and the lock is
// tried again on a timer; after five seconds the save fails with the save's
// error. Exactly one of saved (with the tables as saved) and failed is called,
// at once when the lock is free, and neither once context has gone.
void SaveEntryLocked(const TTableStore& store, TTableEntry entry, QObject& context,
                     std::function<void(const THighScoreTables&)> saved,
                     std::function<void(const Exception&)> failed);

// Runs the event loop until every save begun has ended, saved or failed: a
// game ended while a save waits for its lock still saves the entry.
void FinishPendingSaves();
