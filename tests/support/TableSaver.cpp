#include "platform/TableLock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

namespace {

// Saves as the high-score window does, the event loop running until the save has ended.
bool Save(const TTableStore& store, const TTableEntry& entry)
{
    QObject context;
    QEventLoop loop;
    bool ended = false;
    bool saved = false;
    const auto end = [&](bool outcome) {
        ended = true;
        saved = outcome;
        loop.quit();
    };
    SaveEntryLocked(
        store, entry, context, [&](const THighScoreTables&) { end(true); },
        [&](const Exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            end(false);
        });
    if (!ended)
        loop.exec();
    return saved;
}

}

// A game that saves one result after another into the tables of the colour
// count in the folder:
//   blokkari_table_saver FOLDER COLOURS FIRST-SCORE STEP COUNT
int main(int argc, char** argv)
{
    if (argc != 6)
        return 2;
    QCoreApplication application(argc, argv);
    const TTableStore store(argv[1]);
    const int colourCount = std::atoi(argv[2]);
    const int first = std::atoi(argv[3]);
    const int step = std::atoi(argv[4]);
    const int count = std::atoi(argv[5]);
    std::mt19937 random(static_cast<unsigned>(first));
    for (int i = 0; i < count; ++i) {
        const int score = first + i * step;
        if (!Save(store, {{score, score, score, score}, 1, colourCount, "p" + std::to_string(score), "",
                          {2026, 12, 22, 9, 0, 0}}))
            return 1;
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
    }
    return 0;
}
