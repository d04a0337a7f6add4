#include "FuzzFolder.h"
#include "rules/Data.h"
#include "rules/HighScoreTables.h"
#include "rules/TableStore.h"

#include <filesystem>

// Any bytes as a table file: read, a result ranked into its tables and saved;
// the file is left as it was or written at exactly the record's size.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EnterFuzzFolder();
    WriteBytes("hi5.bkx", data, size);
    const TTableStore store(std::filesystem::current_path());
    THighScoreTables tables{};
    store.Read(tables, 5);
    const int score = size > 0 ? data[0] * 100 : 1;
    SaveResult(store, tables, {score, score, score / 2, score / 3}, 3, 5, "Fuzz", "fuzz@example.net",
               {2026, 12, 22, 8, 0, 0});
    if (std::filesystem::exists("hi5.bkx") && std::filesystem::file_size("hi5.bkx") != sizeof(THighScoreTables)
        && std::filesystem::file_size("hi5.bkx") != size)
        __builtin_trap();
    return 0;
}
