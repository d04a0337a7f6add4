#include "platform/TableLock.h"

#include "rules/Data.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace {

// Another game holds the table this long at most for one save.
constexpr auto WaitLimit = std::chrono::seconds(5);
constexpr int RetryMilliseconds = 10;

std::string LockFile(const TTableStore& store, int colourCount)
{
    return store.Target(colourCount).string() + ".lock";
}

// The saves begun and not yet ended, and the loop that waits for the last of
// them when the game ends.
int UnendedSaves = 0;
QEventLoop* LastSaveAwaited = nullptr;

// Who hears of a save's outcome.
struct TSaveCalls {
    std::function<void(const THighScoreTables&)> Saved;
    std::function<void(const Exception&)> Failed;
};

// One save, tried at once and then on its timer; it goes once it has ended.
class TLockedSave : public QObject {
public:
    TLockedSave(const TTableStore& store, TTableEntry entry, QObject& context, TSaveCalls calls)
        : QObject(&context), FStore(store), FEntry(std::move(entry)), FCalls(std::move(calls)),
          FUntil(std::chrono::steady_clock::now() + WaitLimit)
    {
        ++UnendedSaves;
        FRetry.setSingleShot(true);
        FRetry.setInterval(RetryMilliseconds);
        QObject::connect(&FRetry, &QTimer::timeout, this, &TLockedSave::Attempt);
    }

    // Gone with its window before it ended: dropped unheard.
    ~TLockedSave() override
    {
        if (!FEnded)
            Ended();
    }

    void Attempt()
    {
        THighScoreTables tables{};
        try {
            if (!Hold())
                return;
            FStore.Read(tables, FEntry.ColourCount);
            SaveResult(FStore, tables, FEntry.Result, FEntry.Level, FEntry.ColourCount, FEntry.Name, FEntry.Email,
                       FEntry.Now);
        } catch (const Exception& error) {
            End().Failed(error);
            return;
        }
        End().Saved(tables);
    }

private:
    // False while another game holds the lock and there is time to wait.
    bool Hold()
    {
        if (!FLock)
            FLock.emplace(FStore, FEntry.ColourCount);
        if (FLock->TryHold())
            return true;
        if (std::chrono::steady_clock::now() > FUntil)
            TableSaveFailed(FEntry.ColourCount, "another game is still saving its high score");
        FRetry.start();
        return false;
    }

    // The lock goes before anyone hears of the outcome; the save goes with it.
    TSaveCalls End()
    {
        FLock.reset();
        FEnded = true;
        Ended();
        deleteLater();
        return std::move(FCalls);
    }

    static void Ended()
    {
        if (--UnendedSaves == 0 && LastSaveAwaited)
            LastSaveAwaited->quit();
    }

    const TTableStore FStore;
    const TTableEntry FEntry;
    TSaveCalls FCalls;
    const std::chrono::steady_clock::time_point FUntil;
    std::optional<TTableLock> FLock;
    QTimer FRetry;
    bool FEnded = false;
};

}

// Read-only, as flock needs no more, so that a player sharing the folder
// locks a lock file another made; made as writable as the umask lets it be.
TTableLock::TTableLock(const TTableStore& store, int colourCount)
    : FColourCount(colourCount),
      FFile(::open(LockFile(store, colourCount).c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666))
{
    if (FFile < 0)
        TableSaveFailed(colourCount, std::strerror(errno));
}

// Closing the file ends the hold, also when the game ends.
TTableLock::~TTableLock()
{
    ::close(FFile);
}

bool TTableLock::TryHold()
{
    if (::flock(FFile, LOCK_EX | LOCK_NB) == 0)
        return true;
    if (errno != EWOULDBLOCK && errno != EINTR)
        TableSaveFailed(FColourCount, std::strerror(errno));
    return false;
}

void SaveEntryLocked(const TTableStore& store, TTableEntry entry, QObject& context,
                     std::function<void(const THighScoreTables&)> saved, std::function<void(const Exception&)> failed)
{
    (new TLockedSave(store, std::move(entry), context, {std::move(saved), std::move(failed)}))->Attempt();
}

void FinishPendingSaves()
{
    if (UnendedSaves == 0)
        return;
    QEventLoop loop;
    LastSaveAwaited = &loop;
    loop.exec();
    LastSaveAwaited = nullptr;
}
