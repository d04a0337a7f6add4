#include "rules/TBoard.h"

#include <benchmark/benchmark.h>
#include <vector>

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

// One player's click on a fresh random field of 5 colours with every frame
// of its falls and closings drawn at once, then the moves-left test. Each
// iteration starts from a copy of one of 64 dealt fields (a copy of under a
// kilobyte, small beside the click).
void ClickAndHasMoves(benchmark::State& state)
{
    TRandomSource random(1);
    NullCanvas canvas;
    CellSize pictures;
    std::vector<TBoard> fields(64, TBoard(random));
    for (TBoard& field : fields) {
        field.SetGraphics(nullptr, &pictures, 0, 0, 0, 0);
        field.Fill(5);
    }
    std::size_t click = 0;
    for (auto _ : state) {
        TBoard board = fields[click % fields.size()];
        const int x = static_cast<int>(click * 7 % TBoard::FieldColumns) * 24 + 5;
        const int y = static_cast<int>(click * 3 % TBoard::FieldRows) * 24 + 5;
        ++click;
        for (TAnimation animation = board.ClickAt(canvas, x, y); !animation.Done();)
            animation.Step();
        benchmark::DoNotOptimize(board.HasMoves());
    }
}
BENCHMARK(ClickAndHasMoves);

}
