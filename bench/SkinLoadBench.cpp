#include "BenchFolder.h"
#include "mainwindow/newMain.h"
#include "platform/Services.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The shipped default skin and a one-colour skin with the same colour count
// to switch to, in a working folder of their own.
class TSkinBench : public TBenchFolder {
public:
    TSkinBench()
    {
        fs::create_directories("other");
        fs::copy_file(fs::path("default") / "bg.bmp", fs::path("other") / "bg.bmp");
        std::ofstream(fs::path("other") / "blokkari.ini") << "[squares]\n";
    }
};

// LoadSkin of the shipped default skin with its files in the system's cache.
// Loading the skin already loaded does nothing, so each round first switches
// to a tiny skin with the same colour count, outside the timing.
void LoadDefaultSkin(benchmark::State& state)
{
    if (!TBenchFolder::HasShippedSkin()) {
        state.SkipWithError("the shipped default skin is not in the build folder");
        return;
    }
    const TSkinBench bench;
    TForm4 window(SystemServices());
    for (auto _ : state) {
        state.PauseTiming();
        window.LoadSkin("other", false);
        state.ResumeTiming();
        window.LoadSkin("default", false);
    }
}
BENCHMARK(LoadDefaultSkin)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}
