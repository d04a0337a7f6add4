#include "BenchFolder.h"
#include "LoopProbe.h"
#include "mainwindow/newMain.h"
#include "platform/InputHold.h"
#include "platform/Services.h"
#include "platform/WavePlayer.h"

#include <QApplication>
#include <QMouseEvent>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

// Column 0 holds a group of 6 and column 1 one of 4 under 10 other bricks:
// the press empties column 0, which closes, and column 1's bricks fall by 4.
// Everything else alternates two colours, with one pair left far right so
// that the game goes on.
void DealGroupOfTen(TBoard& board)
{
    board.Fill(3);
    for (int column = 0; column < TBoard::FieldColumns; ++column)
        for (int row = 0; row < TBoard::FieldRows; ++row)
            board.SetCell(column, row, static_cast<std::uint8_t>(2 + (column + row) % 2));
    for (int row = 0; row < TBoard::FieldRows; ++row)
        board.SetCell(0, row, row < 8 ? 0 : 1);
    for (int row = 10; row < TBoard::FieldRows; ++row)
        board.SetCell(1, row, 1);
    board.SetCell(19, 12, board.Cell(19, 13));
    board.InvalidateAll();
}

class TShownWindow {
public:
    explicit TShownWindow(const TServices& services = SystemServices()) : Window(services, Folder.Folders())
    {
        Window.show();
        QApplication::processEvents();
    }
    TBenchFolder Folder;
    TForm4 Window;
};

// A full repaint of the main window with the default skin.
void FullFormPaint(benchmark::State& state)
{
    if (!TBenchFolder::HasShippedSkin()) {
        state.SkipWithError("the shipped default skin is not in the build folder");
        return;
    }
    TShownWindow shown;
    for (auto _ : state)
        shown.Window.FormPaint();
}
BENCHMARK(FullFormPaint)->Unit(benchmark::kMicrosecond);

// The whole press handler on a brick of that group: removal, falls, column
// closing, drawing, sound, score. The frames the falls and the closing wait
// (five of 16 ms) end at once: the figure is the work between them.
void PressRemovingTen(benchmark::State& state)
{
    if (!TBenchFolder::HasShippedSkin()) {
        state.SkipWithError("the shipped default skin is not in the build folder");
        return;
    }
    TServices services = SystemServices();
    services.After = [](int, const std::function<void()>& then) { then(); };
    TShownWindow shown(services);
    TBoard& board = shown.Window.Board();
    const TSkinState& skin = shown.Window.Skin();
    const int x = skin.FBoardLeft + skin.FBrickImages->Width() / 2;
    const int y = skin.FBoardTop + skin.FBrickImages->Height() * 13 + skin.FBrickImages->Height() / 2;
    for (auto _ : state) {
        state.PauseTiming();
        DealGroupOfTen(board);
        shown.Window.FormPaint();
        state.ResumeTiming();
        shown.Window.FormMouseDown(x, y);
        if (board.LastScore() != 81)
            state.SkipWithError("the press did not remove the group of 10");
    }
    WavePlayer::PlayAsync(nullptr);
}
BENCHMARK(PressRemovingTen)->Unit(benchmark::kMillisecond);

// Columns 0 and 1 and the lower twelve bricks of column 2 are one group of
// 40: pressed, the two bricks above it in column 2 fall twelve rows, a frame
// a row, and the two empty columns close one after the other. The rest as
// for the group of ten.
void DealGroupOfForty(TBoard& board)
{
    DealGroupOfTen(board);
    for (int row = 0; row < TBoard::FieldRows; ++row) {
        board.SetCell(0, row, 1);
        board.SetCell(1, row, 1);
        board.SetCell(2, row, row < 2 ? static_cast<std::uint8_t>(2 + row) : 1);
    }
}

void SendMouse(QWidget& window, QEvent::Type type, QPoint point)
{
    QMouseEvent event(type, point, window.mapToGlobal(point), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &event);
}

// The longest the event loop is held from the press on that group until the
// press has played out (about 14 frames of 16 ms), in the main window with
// the default skin on the event loop's own timer: the goal is under 20 ms.
void LongestBlockDuringAPressOfForty(benchmark::State& state)
{
    if (!TBenchFolder::HasShippedSkin()) {
        state.SkipWithError("the shipped default skin is not in the build folder");
        return;
    }
    TShownWindow shown;
    TBoard& board = shown.Window.Board();
    const TSkinState& skin = shown.Window.Skin();
    const QPoint press(skin.FBoardLeft + skin.FBrickImages->Width() / 2,
                       skin.FBoardTop + skin.FBrickImages->Height() * 13 + skin.FBrickImages->Height() / 2);
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DealGroupOfForty(board);
        shown.Window.FormPaint();
        state.ResumeTiming();
        longest = std::max(longest, LongestBlock(
                                        [&] {
                                            SendMouse(shown.Window, QEvent::MouseButtonPress, press);
                                            SendMouse(shown.Window, QEvent::MouseButtonRelease, press);
                                        },
                                        [] { return !TInputHold::Instance().Holding(); }));
        if (board.LastScore() != 39 * 39)
            state.SkipWithError("the press did not remove the group of 40");
    }
    state.counters["longest_block_ms"] = longest;
    WavePlayer::PlayAsync(nullptr);
}
BENCHMARK(LongestBlockDuringAPressOfForty)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}
