#include "BenchFolder.h"
#include "highscores/HiScore.h"
#include "platform/Services.h"
#include "platform/SettingsKey.h"
#include "support/HttpPeer.h"

#include <QToolButton>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

// A Transmit of the 20 rows of an empty table through the real high-score
// window, to a loopback peer:
//   build/bin/blokkari_bench --benchmark_filter=Transmit
namespace {

// The high-score window on a server address, with failure boxes that close at once.
class TSyncScene {
public:
    explicit TSyncScene(const std::string& server)
    {
        Services.ShowMessage = [this](const std::string&) { ++Failures; };
        SettingsKey::Write("HiServer", server);
        Form.OpenTables(5);
    }
    void Transmit() { Form.SpeedButton3->click(); }

    TBenchFolder Folder;
    TServices Services = SystemServices();
    TForm3 Form{Services, std::filesystem::current_path(), {}};
    int Failures = 0;
};

// All 20 requests answered at once by the peer.
void TransmitToAnsweringPeer(benchmark::State& state)
{
    THttpPeer peer;
    TSyncScene scene(peer.Address());
    for (auto _ : state)
        scene.Transmit();
    if (scene.Failures > 0)
        state.SkipWithError("the peer's answers counted as failures");
}
BENCHMARK(TransmitToAnsweringPeer)->UseRealTime()->Unit(benchmark::kMillisecond);

// Nothing listens: each row's connection is refused and its box closed at once.
void TransmitToRefusedServer(benchmark::State& state)
{
    TSyncScene scene(RefusingAddress());
    std::chrono::steady_clock::duration wall{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        scene.Transmit();
        wall += std::chrono::steady_clock::now() - start;
    }
    const double rows = 20.0 * static_cast<double>(state.iterations());
    state.counters["ms_per_row"] = std::chrono::duration<double, std::milli>(wall).count() / rows;
}
BENCHMARK(TransmitToRefusedServer)->UseRealTime()->Unit(benchmark::kMillisecond);

}
