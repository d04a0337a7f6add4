#include "platform/TableLock.h"
#include "rules/HighScoreTables.h"
#include "rules/TableStore.h"
#include "support/OtherGame.h"
#include "support/TempFolder.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

// Games saving the same tables at the same moments, also through links to one
// shared table, and one killed while it saves: nothing is lost and the file is
// never empty or torn.
namespace {

using Clock = std::chrono::steady_clock;

QStringList SaverArguments(const fs::path& folder, int first, int step, int count)
{
    return {QString::fromStdString(folder.string()), QStringLiteral("5"), QString::number(first),
            QString::number(step), QString::number(count)};
}

QProcess* StartSaver(const fs::path& folder, int first, int step, int count)
{
    auto* saver = new QProcess;
    saver->start(QStringLiteral(BLOKKARI_TABLE_SAVER), SaverArguments(folder, first, step, count));
    EXPECT_TRUE(saver->waitForStarted());
    return saver;
}

std::vector<int> Scores(const THighScoreEntry* rows, std::size_t count)
{
    std::vector<int> scores;
    for (std::size_t i = 0; i < count; ++i)
        scores.push_back(rows[i].Score);
    return scores;
}

// The best of the scores, best first.
std::vector<int> Best(std::vector<int> scores, std::size_t count)
{
    std::sort(scores.rbegin(), scores.rend());
    scores.resize(count);
    return scores;
}

// Watches the table file until told to stop; any size but the record's is torn.
class TFileWatch {
public:
    explicit TFileWatch(fs::path file)
        : FThread([this, file = std::move(file)] {
              while (!FStop) {
                  std::error_code error;
                  const auto size = fs::file_size(file, error);
                  if (!error && size != sizeof(THighScoreTables))
                      ++FTorn;
              }
          })
    {
    }
    int Stop()
    {
        FStop = true;
        FThread.join();
        return FTorn;
    }

private:
    std::atomic<bool> FStop{false};
    std::atomic<int> FTorn{0};
    std::thread FThread;
};

// Where two games save the same table from: their table folders, beside the
// shared folder that holds it.
struct TSharingCase {
    const char* Name;
    const char* First;
    const char* Second;
};

void PrintTo(const TSharingCase& sharing, std::ostream* out)
{
    *out << sharing.Name;
}

class TableSharing : public testing::TestWithParam<TSharingCase> {
protected:
    // Each game folder but the shared one holds a link to the shared table.
    fs::path GameFolder(const char* name) const
    {
        const fs::path folder = Folder.Path() / name;
        if (fs::exists(folder))
            return folder;
        fs::create_directory(folder);
        fs::create_symlink("../shared/hi5.bkx", folder / "hi5.bkx");
        return folder;
    }

    TableSharing() { fs::create_directory(Shared); }

    TempFolder Folder;
    const fs::path Shared = Folder.Path() / "shared";
};

TEST_P(TableSharing, TwoGamesSavingAtOnceLoseNoEntry)
{
    TFileWatch watch(Shared / "hi5.bkx");
    QProcess* first = StartSaver(GameFolder(GetParam().First), 1000, 2, 100);
    QProcess* second = StartSaver(GameFolder(GetParam().Second), 1001, 2, 100);
    for (QProcess* saver : {first, second}) {
        EXPECT_TRUE(saver->waitForFinished(60000));
        EXPECT_EQ(saver->exitCode(), 0) << saver->readAllStandardError().toStdString();
        delete saver;
    }
    EXPECT_EQ(watch.Stop(), 0);
    std::vector<int> all;
    for (int score = 1000; score < 1200; ++score)
        all.push_back(score);
    THighScoreTables tables{};
    TTableStore(Shared).Read(tables, 5);
    EXPECT_EQ(Scores(tables.Total, 20), Best(all, 20));
    EXPECT_EQ(Scores(tables.Level3, 4), Best(all, 4));
    for (const char* game : {GetParam().First, GetParam().Second})
        if (GameFolder(game) != Shared) {
            EXPECT_TRUE(fs::is_symlink(GameFolder(game) / "hi5.bkx")) << game;
            EXPECT_FALSE(fs::exists(GameFolder(game) / "hi5.bkx.lock")) << game;
        }
}

INSTANTIATE_TEST_SUITE_P(Games, TableSharing,
                         testing::Values(TSharingCase{"InOneFolder", "shared", "shared"},
                                         TSharingCase{"ThroughTwoLinks", "first", "second"},
                                         TSharingCase{"OneThroughALink", "shared", "first"}),
                         [](const testing::TestParamInfo<TSharingCase>& info) { return info.param.Name; });

TEST(TableLock, AGameKilledWhileSavingLeavesAWholeFileAndNoHold)
{
    const TempFolder folder;
    TFileWatch watch(folder.Path() / "hi5.bkx");
    std::mt19937 random(7);
    for (int round = 0; round < 5; ++round) {
        QProcess* saver = StartSaver(folder.Path(), 1000 + round * 1000, 1, 1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 40));
        ::kill(static_cast<pid_t>(saver->processId()), SIGKILL);
        saver->waitForFinished();
        delete saver;
    }
    QProcess* last = StartSaver(folder.Path(), 100000, 1, 3);
    EXPECT_TRUE(last->waitForFinished(60000)) << "the killed games held the table no longer";
    EXPECT_EQ(last->exitCode(), 0);
    delete last;
    EXPECT_EQ(watch.Stop(), 0);
    THighScoreTables tables{};
    TTableStore(folder.Path()).Read(tables, 5);
    EXPECT_EQ(tables.Total[0].Score, 100002);
}

// Two players share a portable game folder: the lock file one of them made is
// not the other's to write, and the other's saves still take turns with it.
TEST(TableLock, APlayerSharingTheFolderLocksTheLockFileAnotherMade)
{
    const TempFolder folder;
    fs::permissions(folder.Path(), fs::perms::all);
    const fs::path lock = folder.Path() / "hi5.bkx.lock";
    const mode_t umaskBefore = ::umask(0002);
    { const TTableLock made(TTableStore(folder.Path()), 5); }
    ::umask(umaskBefore);
    EXPECT_EQ(fs::status(lock).permissions(), fs::perms(0664)) << "made with the write bits the umask leaves";

    // Another player: as root, the user nobody; else ourselves with no write permission.
    fs::permissions(lock, fs::perms(0444));
    QProcess other;
    QStringList arguments = SaverArguments(folder.Path(), 500, 1, 3);
    QString program = QStringLiteral(BLOKKARI_TABLE_SAVER);
    if (::geteuid() == 0) {
        arguments.prepend(program);
        arguments = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups"} + arguments;
        program = QStringLiteral("setpriv");
    }
    other.start(program, arguments);
    ASSERT_TRUE(other.waitForFinished(30000));
    EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
    THighScoreTables tables{};
    TTableStore(folder.Path()).Read(tables, 5);
    EXPECT_EQ(tables.Total[0].Score, 502);
}

// The game's table is a link to a shared one, whose lock another game holds
// for a while: the save waits on the event loop, which runs on, and saves once
// the lock is free.
TEST(TableLock, ASaveWaitsOnTheEventLoopForTheLockBesideTheLinksTarget)
{
    const TempFolder folder;
    fs::create_directory(folder.Path() / "game");
    fs::create_directory(folder.Path() / "shared");
    fs::create_symlink("../shared/hi5.bkx", folder.Path() / "game" / "hi5.bkx");
    TOtherGame other(folder.Path() / "shared" / "hi5.bkx.lock");
    QObject context;
    QEventLoop loop;
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(20);
    QTimer::singleShot(300, [&] { other.Release(); });
    bool saved = false;
    const auto start = Clock::now();
    SaveEntryLocked(
        TTableStore(folder.Path() / "game"), {{70, 0, 0, 0}, 1, 5, "Ann", "", {2026, 12, 22, 9, 0, 0}}, context,
        [&](const THighScoreTables& tables) {
            saved = true;
            EXPECT_EQ(tables.Total[0].Score, 70);
            loop.quit();
        },
        [&](const Exception& error) {
            ADD_FAILURE() << error.what();
            loop.quit();
        });
    EXPECT_FALSE(saved) << "saved while the other game held the lock";
    loop.exec();
    EXPECT_TRUE(saved);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_GE(ticks, 5) << "the event loop ran while the save waited";
    THighScoreTables tables{};
    TTableStore(folder.Path() / "shared").Read(tables, 5);
    EXPECT_EQ(FieldText(tables.Total[0].Name), "Ann");
    EXPECT_TRUE(fs::is_symlink(folder.Path() / "game" / "hi5.bkx"));
    EXPECT_FALSE(fs::exists(folder.Path() / "game" / "hi5.bkx.lock"));
}

// A game ending while its save waits for the lock saves the entry once the
// other game lets go, before its windows go.
TEST(TableLock, AGameEndingWhileASaveWaitsFinishesTheSaveFirst)
{
    const TempFolder folder;
    TOtherGame other(folder.Path() / "hi5.bkx.lock");
    QObject context;
    bool saved = false;
    SaveEntryLocked(
        TTableStore(folder.Path()), {{70, 0, 0, 0}, 1, 5, "Ann", "", {2026, 12, 22, 9, 0, 0}}, context,
        [&](const THighScoreTables&) { saved = true; }, [&](const Exception& error) { ADD_FAILURE() << error.what(); });
    QTimer::singleShot(200, [&] { other.Release(); });
    FinishPendingSaves();
    EXPECT_TRUE(saved);
    THighScoreTables tables{};
    TTableStore(folder.Path()).Read(tables, 5);
    EXPECT_EQ(FieldText(tables.Total[0].Name), "Ann");
}

// A save still waiting when its window goes is dropped, and tells no one.
TEST(TableLock, ASaveWaitingWhenItsWindowGoesEndsUnheard)
{
    const TempFolder folder;
    TOtherGame other(folder.Path() / "hi5.bkx.lock");
    bool heard = false;
    {
        QObject context;
        SaveEntryLocked(
            TTableStore(folder.Path()), {{70, 0, 0, 0}, 1, 5, "Ann", "", {}}, context,
            [&](const THighScoreTables&) { heard = true; }, [&](const Exception&) { heard = true; });
    }
    other.Release();
    QEventLoop loop;
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(heard);
    EXPECT_FALSE(fs::exists(folder.Path() / "hi5.bkx"));
}

}
