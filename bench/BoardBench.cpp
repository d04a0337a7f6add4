#include "board/TBoard.h"

#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {

class NullCanvas : public ICanvas {
public:
    void CopyRect(const TRect&, const IBitmap&, const TRect&) override {}
    void DrawImage(const IImageList&, int, int, int) override {}
    void FillRect(const TRect&, TColor) override {}
    void Flush() override {}
};

class CellSize : public IImageList {
public:
    int Width() const override { return 24; }
    int Height() const override { return 24; }
    int Count() const override { return 6; }
};

// One player's click on a fresh random field of 5 colours, then the moves-left test.
void ClickAndHasMoves(benchmark::State& state)
{
    std::srand(1);
    NullCanvas canvas;
    CellSize pictures;
    TBoard board;
    board.SetGraphics(nullptr, &pictures, 0, 0, 0, 0);
    int click = 0;
    for (auto _ : state) {
        state.PauseTiming();
        board.Fill(5);
        const int x = (click * 7) % TBoard::FieldColumns * 24 + 5;
        const int y = (click * 3) % TBoard::FieldRows * 24 + 5;
        ++click;
        state.ResumeTiming();
        board.ClickAt(canvas, x, y);
        benchmark::DoNotOptimize(board.HasMoves());
    }
}
BENCHMARK(ClickAndHasMoves);

}
