#include "mainwindow/newMain.h"
#include "platform/SettingsKey.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A working folder of its own with a copy of the shipped default skin and a
// one-colour skin to switch to; settings and desktop files stay inside it.
class TSkinBench {
public:
    TSkinBench() : FFolder(fs::temp_directory_path() / ("blokkari-skin-bench-" + std::to_string(::getpid())))
    {
        fs::create_directories(FFolder / "other");
        setenv("HOME", FFolder.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (FFolder / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (FFolder / "data").c_str(), 1);
        fs::copy(fs::path(BLOKKARI_PROGRAM_DIR) / "default", FFolder / "default", fs::copy_options::recursive);
        fs::copy_file(FFolder / "default" / "bg.bmp", FFolder / "other" / "bg.bmp");
        std::ofstream(FFolder / "other" / "blokkari.ini") << "[squares]\n";
        FPrevious = fs::current_path();
        fs::current_path(FFolder);
        SettingsKey::Write("SelectedSkin", "default");
    }
    ~TSkinBench()
    {
        fs::current_path(FPrevious);
        std::error_code error;
        fs::remove_all(FFolder, error);
    }

private:
    fs::path FFolder;
    fs::path FPrevious;
};

// LoadSkin of the shipped default skin with its files in the system's cache.
// Loading the skin already loaded does nothing, so each round first switches
// to a tiny skin with the same colour count, outside the timing.
void LoadDefaultSkin(benchmark::State& state)
{
    if (!fs::exists(fs::path(BLOKKARI_PROGRAM_DIR) / "default" / "blokkari.ini")) {
        state.SkipWithError("the shipped default skin is not in the build folder");
        return;
    }
    const TSkinBench bench;
    TForm4 window;
    for (auto _ : state) {
        state.PauseTiming();
        window.LoadSkin("other", false);
        state.ResumeTiming();
        window.LoadSkin("default", false);
    }
}
BENCHMARK(LoadDefaultSkin)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}
