#include "rules/IniFile.h"

#include <benchmark/benchmark.h>
#include <string>

// Reading a description file of about 1 MiB, whatever its shape:
//   build/bin/blokkari_bench --benchmark_filter=DescriptionFile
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
