#pragma once

#include "rules/HighScoreTables.h"

#include <filesystem>
#include <string>

// "hi%d.bkx": the name of the colour count's table file.
std::string TableFileName(int colourCount);

// Raises the library's exception for a save of the colour count's table that failed.
[[noreturn]] void TableSaveFailed(int colourCount, const std::string& reason);

// The table files of one folder, one a colour count. A table file that is a
// symbolic link is written where the link leads, so that games sharing one
// table through links keep sharing it.
class TTableStore {
public:
    explicit TTableStore(std::filesystem::path folder);

    // The colour count's file in the folder.
    std::filesystem::path File(int colourCount) const;
    // Where the file's bytes lie: the end of its chain of links, or the file
    // itself. A chain that never ends raises the save's error.
    std::filesystem::path Target(int colourCount) const;

    // A file that cannot be opened reads as four empty tables; a short one fills
    // the record from the start, the rest empty; a long one gives its first bytes.
    void Read(THighScoreTables& tables, int colourCount) const;
    // Replaces the colour count's tables with the record. The bytes go to a
    // temporary file beside the target that is then renamed over it, so a failed
    // write leaves the old file whole and a link stays a link; the failure
    // raises Exception with the reason.
    void Write(const THighScoreTables& tables, int colourCount) const;

private:
    std::filesystem::path FFolder;
};
