#include "BenchFolder.h"
#include "mainwindow/newMain.h"
#include "platform/BmpDecoder.h"
#include "platform/Services.h"
#include "rules/Exception.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The shipped default skin and a one-colour skin with the same colour count
// to switch to, in a working folder of their own.
class TSkinBench : public TBenchFolder {
public:
    TSkinBench()
    {
        const fs::path game = Folders().GameFolder;
        fs::create_directories(game / "other");
        fs::copy_file(game / "default" / "bg.bmp", game / "other" / "bg.bmp");
        std::ofstream(game / "other" / "blokkari.ini") << "[squares]\n";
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
    TForm4 window(SystemServices(), bench.Folders());
    for (auto _ : state) {
        state.PauseTiming();
        window.LoadSkin("other", false);
        state.ResumeTiming();
        window.LoadSkin("default", false);
    }
}
BENCHMARK(LoadDefaultSkin)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void PutLittleEndian(std::string& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes += static_cast<char>(value >> (8 * i) & 0xFF);
}

// A run-length bitmap of 1,080 bytes that claims 4096 x 4096 pixels: its
// headers, a palette of 256 entries and the end of the bitmap.
std::string ClaimingPicture()
{
    std::string bytes = "BM";
    for (const std::uint32_t field : {1080u, 0u, 1078u, 40u, 4096u, 4096u})
        PutLittleEndian(bytes, field, 4);
    PutLittleEndian(bytes, 1, 2);
    PutLittleEndian(bytes, 8, 2);
    for (const std::uint32_t field : {1u, 2u, 2835u, 2835u, 256u, 0u})
        PutLittleEndian(bytes, field, 4);
    bytes.append(1024, '\0');
    return bytes + std::string{'\0', '\1'};
}

// A skin of thirty such pictures beside the default skin's bricks, as a
// stranger may offer one: its load is refused from the headers as soon as its
// pictures would pass the skin's bound. Counts the pixel bytes decoded a load.
void LoadSkinOfThirtyClaimingPictures(benchmark::State& state)
{
    if (!TBenchFolder::HasShippedSkin()) {
        state.SkipWithError("the shipped default skin is not in the build folder");
        return;
    }
    const TSkinBench bench;
    const fs::path skin = bench.Folders().GameFolder / "claims";
    fs::create_directories(skin);
    std::string images = "[images]\n";
    for (int picture = 0; picture < 30; ++picture) {
        std::ofstream(skin / ("p" + std::to_string(picture) + ".bmp"), std::ios::binary) << ClaimingPicture();
        images += "p" + std::to_string(picture) + "=0,0\n";
    }
    std::ofstream(skin / "blokkari.ini") << "[squares]\nBASE=default\nSQUARES=5\n" << images;
    TForm4 window(SystemServices(), bench.Folders());
    std::uint64_t decoded = 0;
    for (auto _ : state) {
        const std::uint64_t before = DecodedPixelBytes();
        try {
            window.LoadSkin("claims", false);
        } catch (const Exception&) {
            // The refusal is the result measured.
        }
        decoded += DecodedPixelBytes() - before;
    }
    state.counters["MiB decoded a load"] = static_cast<double>(decoded >> 20) / static_cast<double>(state.iterations());
}
BENCHMARK(LoadSkinOfThirtyClaimingPictures)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}
