#include "platform/TableLock.h"

#include "rules/HighScoreTables.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

// Another game holds the table this long at most for one save.
constexpr auto WaitLimit = std::chrono::seconds(5);
constexpr auto Retry = std::chrono::milliseconds(10);

}

TTableLock::TTableLock(int colourCount)
    : FFile(::open((TableFileName(colourCount) + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
{
    if (FFile < 0)
        TableSaveFailed(colourCount, std::strerror(errno));
    const auto until = std::chrono::steady_clock::now() + WaitLimit;
    while (::flock(FFile, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() > until) {
            ::close(FFile);
            TableSaveFailed(colourCount, "another game is still saving its high score");
        }
        std::this_thread::sleep_for(Retry);
    }
}

// Closing the file ends the hold, also when the game ends.
TTableLock::~TTableLock()
{
    ::close(FFile);
}

void SaveResultLocked(THighScoreTables& tables, const TGameResult& result, int level, int colourCount,
                      const std::string& name, const std::string& email, const TLocalTime& now)
{
    const TTableLock lock(colourCount);
    ReadTables(tables, colourCount);
    SaveResult(tables, result, level, colourCount, name, email, now);
}
