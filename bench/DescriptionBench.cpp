#include "BenchFolder.h"
#include "rules/IniFile.h"
#include "skins/SkinCheck.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <string>

// Reading a description file of about 1 MiB, whatever its shape, and checking
// a skin whose description has 50,000 entries the checker speaks of:
//   build/bin/blokkari_bench --benchmark_filter='DescriptionFile|CheckSkin'
namespace {

constexpr int Count = 50000;

std::string OneSectionOfManyKeys()
{
    std::string text = "[images]\n";
    for (int i = 0; i < Count; ++i)
        text += "Picture" + std::to_string(i) + "=10,20\n";
    return text;
}

std::string ManySections()
{
    std::string text;
    for (int i = 0; i < Count; ++i)
        text += "[LEVEL_" + std::to_string(i) + "]\nMOVE=A,1\n";
    return text;
}

void ReadWhole(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        const IniFile file = IniFile::FromText(text);
        std::size_t entries = 0;
        for (const std::string& section : file.ReadSections())
            entries += file.ReadSectionValues(section).size();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}

void DescriptionFileOfOneSection(benchmark::State& state)
{
    ReadWhole(state, OneSectionOfManyKeys());
}
BENCHMARK(DescriptionFileOfOneSection)->Unit(benchmark::kMillisecond);

void DescriptionFileOfManySections(benchmark::State& state)
{
    ReadWhole(state, ManySections());
}
BENCHMARK(DescriptionFileOfManySections)->Unit(benchmark::kMillisecond);

}

namespace {

// The shipped default skin's files, with the entries inserted at the head of
// the section of its description.
class TCheckedSkin : public TBenchFolder {
public:
    TCheckedSkin(const std::string& section, const std::string& entries)
    {
        const std::filesystem::path game = Folders().GameFolder;
        std::filesystem::copy(game / "default", game / "many", std::filesystem::copy_options::recursive);
        std::ifstream shipped(game / "default" / "blokkari.ini");
        std::ofstream description(game / "many" / "blokkari.ini");
        for (std::string line; std::getline(shipped, line);) {
            description << line << "\n";
            if (line == "[" + section + "]")
                description << entries;
        }
    }
};

void CheckSkinWith(benchmark::State& state, const std::string& section, const std::string& entry)
{
    if (!TBenchFolder::HasShippedSkin()) {
        state.SkipWithError("the build has no shipped skins");
        return;
    }
    std::string entries;
    for (int i = 0; i < Count; ++i)
        entries += entry + std::to_string(i) + "=1,1\n";
    const TCheckedSkin skin(section, entries);
    std::size_t problems = 0;
    for (auto _ : state)
        problems = CheckSkin(skin.Folders(), "many").size();
    state.counters["problems"] = static_cast<double>(problems);
}

// Each a picture that is missing: an error apiece.
void CheckSkinOfManyUnknownPictures(benchmark::State& state)
{
    CheckSkinWith(state, "images", "Unknown");
}
BENCHMARK(CheckSkinOfManyUnknownPictures)->Unit(benchmark::kMillisecond);

// Each a sound the game never plays: a warning apiece.
void CheckSkinOfManyUnknownSoundKeys(benchmark::State& state)
{
    CheckSkinWith(state, "audio", "UNKNOWN");
}
BENCHMARK(CheckSkinOfManyUnknownSoundKeys)->Unit(benchmark::kMillisecond);

// Each a level action on a picture the skin does not have: a warning apiece.
void CheckSkinOfManyActionsOnNoPicture(benchmark::State& state)
{
    CheckSkinWith(state, "LEVEL_2", "MOVE");
}
BENCHMARK(CheckSkinOfManyActionsOnNoPicture)->Unit(benchmark::kMillisecond);

}
