#include "FuzzFolder.h"
#include "rules/Data.h"
#include "rules/HighScoreTables.h"

#include <filesystem>
#include <span>

// Any bytes as a table file: read, a score ranked into each table, written back
// at exactly the record's size.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EnterFuzzFolder();
    WriteBytes("hi5.bkx", data, size);
    THighScoreTables tables{};
    ReadTables(tables, 5);
    const int score = size > 0 ? data[0] * 100 : 1;
    for (const std::span<THighScoreEntry> table : {std::span<THighScoreEntry>(tables.Total),
                                                    std::span<THighScoreEntry>(tables.Level1),
                                                    std::span<THighScoreEntry>(tables.Level2),
                                                    std::span<THighScoreEntry>(tables.Level3)}) {
        ReadTables(tables, 5);
        InsertEntry(tables, table, score, 2, 5, "Fuzz", "fuzz@example.net", {2026, 12, 22, 8, 0, 0});
    }
    if (std::filesystem::exists("hi5.bkx") && std::filesystem::file_size("hi5.bkx") != sizeof(THighScoreTables)
        && std::filesystem::file_size("hi5.bkx") != size)
        __builtin_trap();
    return 0;
}
