#pragma once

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
