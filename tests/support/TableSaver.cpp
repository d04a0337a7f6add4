#include "platform/TableLock.h"

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

// A game that saves one result after another into the tables of the colour
// count in the current directory, as the high-score window saves them:
//   blokkari_table_saver COLOURS FIRST-SCORE STEP COUNT
int main(int argc, char** argv)
{
    if (argc != 5)
        return 2;
    const int colourCount = std::atoi(argv[1]);
    const int first = std::atoi(argv[2]);
    const int step = std::atoi(argv[3]);
    const int count = std::atoi(argv[4]);
    std::mt19937 random(static_cast<unsigned>(first));
    THighScoreTables tables{};
    for (int i = 0; i < count; ++i) {
        const int score = first + i * step;
        SaveResultLocked(tables, {score, score, score, score}, 1, colourCount, "p" + std::to_string(score), "",
                         {2026, 12, 22, 9, 0, 0});
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 2000));
    }
    return 0;
}
