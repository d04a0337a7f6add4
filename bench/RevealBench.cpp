#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/ImageList.h"
#include "platform/Services.h"
#include "rules/TBoard.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <numeric>
#include <vector>

// The board drawing on a visible main-window-sized window of the offscreen
// platform, with 24 x 24 brick pictures and a field picture under the field.
//   build-NAME/bin/blokkari_bench --benchmark_filter='Reveal|FullRepaint'
// (RevealDrawing is the drawing alone, with the pauses skipped.)
namespace {

constexpr int WindowWidth = 536, WindowHeight = 348, Cell = 24, ColourCount = 5;

class BoardWindow : public QWidget {
public:
    explicit BoardWindow(const TServices& services) : canvas(this, services)
    {
        setFixedSize(WindowWidth, WindowHeight);
        canvas.SetSize(WindowWidth, WindowHeight);
        show();
        while (windowHandle() == nullptr || !windowHandle()->isExposed())
            QApplication::processEvents();
    }
    Canvas canvas;

protected:
    void paintEvent(QPaintEvent* event) override { canvas.PaintEvent(event); }
};

QImage FieldPicture()
{
    QImage picture(WindowWidth, WindowHeight, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x ^ y) % 256));
    return picture;
}

// Bricks with a see-through corner, so that the masked drawing is measured.
QImage BrickStrip()
{
    QImage strip(Cell * (ColourCount + 1), Cell, QImage::Format_RGB32);
    QPainter painter(&strip);
    for (int picture = 0; picture <= ColourCount; ++picture) {
        painter.fillRect(picture * Cell, 0, Cell, Cell, QColor::fromHsv(picture * 50, 200, 220));
        painter.fillRect(picture * Cell, 0, 3, 3, QColor(255, 0, 255));
    }
    return strip;
}

struct TBoardScene {
    TBoardScene() : window(services), field(FieldPicture()), bricks(Cell, Cell)
    {
        bricks.AddMasked(Bitmap(BrickStrip()), 0xFF00FF);
        board.SetGraphics(&field, &bricks, 28, 6, 0, 0);
        std::srand(1);
        board.Fill(ColourCount);
    }
    // The system's services, whose pause a benchmark may swap.
    TServices services = SystemServices();
    BoardWindow window;
    Bitmap field;
    ImageList bricks;
    TBoard board;
};

double PauseSum(TBoardScene& scene, int reveal)
{
    std::vector<int> pauses;
    scene.services.Pause = [&pauses](int milliseconds) { pauses.push_back(milliseconds); };
    scene.board.DrawLevelStart(scene.window.canvas, reveal);
    scene.services.Pause = SystemServices().Pause;
    return std::accumulate(pauses.begin(), pauses.end(), 0.0);
}

// Whole reveals with the real waits: the wall time against the pauses the
// reveal asks for, which no drawing can beat.
void Reveal(benchmark::State& state)
{
    TBoardScene scene;
    const int reveal = static_cast<int>(state.range(0));
    const double pauseMs = PauseSum(scene, reveal);
    std::chrono::steady_clock::duration wall{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        scene.board.DrawLevelStart(scene.window.canvas, reveal);
        wall += std::chrono::steady_clock::now() - start;
    }
    const double wallMs = std::chrono::duration<double, std::milli>(wall).count() / static_cast<double>(state.iterations());
    state.counters["pause_ms"] = pauseMs;
    state.counters["wall_ms"] = wallMs;
    state.counters["overhead_pct"] = 100.0 * (wallMs - pauseMs) / pauseMs;
}
BENCHMARK(Reveal)->DenseRange(0, TBoard::RevealCount - 1)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

// The drawing of a reveal alone, its pauses skipped: the part of the overhead
// that is the board's own.
void RevealDrawing(benchmark::State& state)
{
    TBoardScene scene;
    scene.services.Pause = [](int) {};
    for (auto _ : state)
        scene.board.DrawLevelStart(scene.window.canvas, static_cast<int>(state.range(0)));
}
BENCHMARK(RevealDrawing)->DenseRange(0, TBoard::RevealCount - 1)->UseRealTime()->Unit(benchmark::kMicrosecond);

// What a paint of the window costs the board: all 280 cells drawn and shown.
void FullRepaint(benchmark::State& state)
{
    TBoardScene scene;
    for (auto _ : state) {
        scene.board.InvalidateAll();
        scene.board.Draw(scene.window.canvas);
    }
}
BENCHMARK(FullRepaint)->UseRealTime()->Unit(benchmark::kMicrosecond);

}
