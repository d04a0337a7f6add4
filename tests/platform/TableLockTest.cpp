#include "rules/HighScoreTables.h"
#include "support/TempFolder.h"

#include <QProcess>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

// Two games saving the same tables at the same moments, and one killed while
// it saves: nothing is lost and the file is never empty or torn.
namespace {

QProcess* StartSaver(int first, int step, int count)
{
    auto* saver = new QProcess;
    saver->start(QStringLiteral(BLOKKARI_TABLE_SAVER),
                 {QStringLiteral("5"), QString::number(first), QString::number(step), QString::number(count)});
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
    TFileWatch()
        : FThread([this] {
              while (!FStop) {
                  std::error_code error;
                  const auto size = fs::file_size("hi5.bkx", error);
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

TEST(TableLock, TwoGamesSavingAtOnceLoseNoEntry)
{
    const TempCurrentFolder folder;
    TFileWatch watch;
    QProcess* first = StartSaver(1000, 2, 100);
    QProcess* second = StartSaver(1001, 2, 100);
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
    ReadTables(tables, 5);
    EXPECT_EQ(Scores(tables.Total, 20), Best(all, 20));
    EXPECT_EQ(Scores(tables.Level3, 4), Best(all, 4));
}

TEST(TableLock, AGameKilledWhileSavingLeavesAWholeFileAndNoHold)
{
    const TempCurrentFolder folder;
    TFileWatch watch;
    std::mt19937 random(7);
    for (int round = 0; round < 5; ++round) {
        QProcess* saver = StartSaver(1000 + round * 1000, 1, 1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 40));
        ::kill(static_cast<pid_t>(saver->processId()), SIGKILL);
        saver->waitForFinished();
        delete saver;
    }
    QProcess* last = StartSaver(100000, 1, 3);
    EXPECT_TRUE(last->waitForFinished(60000)) << "the killed games held the table no longer";
    EXPECT_EQ(last->exitCode(), 0);
    delete last;
    EXPECT_EQ(watch.Stop(), 0);
    THighScoreTables tables{};
    ReadTables(tables, 5);
    EXPECT_EQ(tables.Total[0].Score, 100002);
}

}
