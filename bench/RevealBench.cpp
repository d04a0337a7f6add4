#include "BoardScene.h"
#include "LoopProbe.h"
#include "platform/AnimationClock.h"
#include "platform/Services.h"

#include <QEventLoop>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>

// The board drawing of the level-start reveals, on a field of 5 colours.
//   build-NAME/bin/blokkari_bench --benchmark_filter='Reveal|FullRepaint'
// (RevealDrawing is the drawing alone, with the pauses skipped.)
namespace {

constexpr int ColourCount = 5;

// The pauses the reveal asks for, which no drawing can beat.
double PauseSum(TBoardScene& scene, int reveal)
{
    double sum = 0;
    for (TAnimation animation = scene.board.DrawLevelStart(scene.window.canvas, reveal); !animation.Done();)
        sum += animation.Step();
    return sum;
}

// Whole reveals played on the event loop's timer: the wall time against
// their pauses.
void Reveal(benchmark::State& state)
{
    TBoardScene scene(ColourCount);
    TAnimationClock clock(SystemServices());
    const int reveal = static_cast<int>(state.range(0));
    const double pauseMs = PauseSum(scene, reveal);
    std::chrono::steady_clock::duration wall{};
    for (auto _ : state) {
        QEventLoop loop;
        const auto start = std::chrono::steady_clock::now();
        clock.Play(scene.board.DrawLevelStart(scene.window.canvas, reveal), [&loop] { loop.quit(); });
        loop.exec();
        wall += std::chrono::steady_clock::now() - start;
    }
    const double wallMs = std::chrono::duration<double, std::milli>(wall).count() / static_cast<double>(state.iterations());
    state.counters["pause_ms"] = pauseMs;
    state.counters["wall_ms"] = wallMs;
    state.counters["overhead_pct"] = 100.0 * (wallMs - pauseMs) / pauseMs;
}
BENCHMARK(Reveal)->DenseRange(0, TBoard::RevealCount - 1)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

// The drawing of a reveal alone, every step at once: the part of the
// overhead that is the board's own.
void RevealDrawing(benchmark::State& state)
{
    TBoardScene scene(ColourCount);
    for (auto _ : state)
        for (TAnimation animation = scene.board.DrawLevelStart(scene.window.canvas, static_cast<int>(state.range(0)));
             !animation.Done();)
            animation.Step();
}
BENCHMARK(RevealDrawing)->DenseRange(0, TBoard::RevealCount - 1)->UseRealTime()->Unit(benchmark::kMicrosecond);

// What a paint of the window costs the board: all 280 cells drawn and shown.
void FullRepaint(benchmark::State& state)
{
    TBoardScene scene(ColourCount);
    for (auto _ : state) {
        scene.board.InvalidateAll();
        scene.board.Draw(scene.window.canvas);
    }
}
BENCHMARK(FullRepaint)->UseRealTime()->Unit(benchmark::kMicrosecond);

}

namespace {

// The longest the event loop is held during the colour-by-colour reveal of
// ten colours, the longest reveal (1.4 s of pauses): the goal is under 20 ms.
void LongestBlockDuringTheColourReveal(benchmark::State& state)
{
    TBoardScene scene(10);
    TAnimationClock clock(SystemServices());
    double longest = 0;
    for (auto _ : state) {
        bool revealed = false;
        longest = std::max(longest, LongestBlock(
                                        [&] {
                                            clock.Play(scene.board.DrawLevelStart(scene.window.canvas, 4),
                                                       [&revealed] { revealed = true; });
                                        },
                                        [&revealed] { return revealed; }));
    }
    state.counters["longest_block_ms"] = longest;
}
BENCHMARK(LongestBlockDuringTheColourReveal)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}
