/*
 * Plays the board's drawing into a visible window and checks it pixel by pixel: plain redraws, the
 * steps of a removal and the nine level start reveals. The pictures give every brick and every
 * background position its own colour, so that the helpers can read back from an image what a cell
 * shows. Animations go through a player that, at each pause, notes its length and copies the
 * screen. Many cases first paint the canvas with a marker colour; a cell that still shows it was
 * not drawn. The expected pauses and frames come from small formulas kept beside the tests.
 */
#include "platform/AnimationClock.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/ImageList.h"
#include "platform/Services.h"
#include "rules/TBoard.h"
#include "support/Fixtures.h"
#include "support/AnimationPlayers.h"
#include "support/TempFolder.h"
#include "support/FieldFill.h"

#include <QEventLoop>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <numeric>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Cells are wider than high, so that a swapped width and height shows.
constexpr int CellWidth = 6, CellHeight = 5;
// The background picture starts 6 pixels left of the field and 5 above it, so an empty cell that
// took its background from the field's own origin would show the wrong pixels.
constexpr int OriginX = 10, OriginY = 8, BitmapX = 4, BitmapY = 3;
constexpr int WindowWidth = 140, WindowHeight = 85;
constexpr int PictureCount = 16;
// The first pixels beyond the field: 10 + 20 * 6 = 130 and 8 + 14 * 5 = 78. In a window of 140 by
// 85 that leaves a margin on all four sides where stray drawing shows.
constexpr int FieldRight = OriginX + TBoard::FieldColumns * CellWidth;
constexpr int FieldBottom = OriginY + TBoard::FieldRows * CellHeight;

// The field picture is a position pattern (blue 128, green below 81); the
// bricks are solid with green 255, and the marker is neither.
QRgb BrickColour(int picture) { return qRgb(12 * picture, 255, 40); }
constexpr QRgb Marker = 0xFFFA00FA;
constexpr TColor MarkerColour = 0xFA00FA;

using TCell = std::pair<int, int>;

// Calls AfterFlush after each Flush of a drawing step.
class WatchedCanvas : public Canvas {
public:
    using Canvas::Canvas;
    void Flush() override
    {
        Canvas::Flush();
        if (AfterFlush)
            AfterFlush();
    }
    std::function<void()> AfterFlush;
};

// A visible window that keeps what its paint events put on the screen.
class ScreenWindow : public QWidget {
public:
    ScreenWindow() : canvas(this), Screen(WindowWidth, WindowHeight, QImage::Format_RGB32)
    {
        setFixedSize(WindowWidth, WindowHeight);
        canvas.SetSize(WindowWidth, WindowHeight);
        Screen.fill(Qt::black);
    }
    WatchedCanvas canvas;
    QImage Screen;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        canvas.PaintEvent(event);
        QPainter painter(&Screen);
        // Copies only the region being painted. A part of the canvas that changed without being
        // repainted stays old in Screen, and comparing the two finds it.
        for (const QRect& rect : event->region())
            painter.drawImage(rect, canvas.Image(), rect);
    }
};

// Goes through a file in the current folder, so the fixture's temporary folder has to be in place
// first.
Bitmap LoadField(int width, int height)
{
    WriteBitmap("field.bmp", PositionPattern(width, height));
    return Bitmap::FromBytes(FileBytes("field.bmp"));
}

ImageList LoadBricks()
{
    std::vector<QColor> colours;
    for (int picture = 0; picture < PictureCount; ++picture)
        colours.emplace_back(BrickColour(picture));
    WriteBitmap("bricks.bmp", SolidStrip(colours, CellWidth, CellHeight));
    ImageList bricks(CellWidth, CellHeight);
    bricks.AddMasked(Bitmap::FromBytes(FileBytes("bricks.bmp")), 0xFF00FF);
    return bricks;
}

class TBoardDrawTest : public testing::Test {
protected:
    TBoardDrawTest()
    {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        board.SetGraphics(&field, &bricks, OriginX, OriginY, BitmapX, BitmapY);
        // A screen that differs from the canvas here means that the step was not flushed before
        // its wait. It is counted rather than asserted, so that a case can check the whole
        // animation at its end.
        player.OnPause = [this](int milliseconds) {
            pauses.push_back(milliseconds);
            frames.push_back(window.Screen.copy());
            if (window.Screen != window.canvas.Image())
                ++pausesBeforeFlush;
        };
    }

    // Plays the animation at once, noting each pause with what the screen shows.
    void Play(TAnimation animation) { player.Play(std::move(animation)); }

    // Paints over the canvas behind the board's back: the board still takes its cells as shown, so
    // its next Draw leaves the marker wherever it sees no change.
    void FillMarker() { window.canvas.FillRect({0, 0, WindowWidth, WindowHeight}, MarkerColour); }

    // What cell (column, row) shows: a brick's number, "field" for its own
    // background, "black", "marker", or "mixed".
    static std::string CellShows(const QImage& image, int column, int row)
    {
        std::set<std::string> seen;
        for (int y = 0; y < CellHeight; ++y)
            for (int x = 0; x < CellWidth; ++x)
                seen.insert(PixelShows(image, OriginX + column * CellWidth + x, OriginY + row * CellHeight + y));
        // One differing pixel among the 30 makes the cell "mixed", which equals no expected value,
        // so a partly drawn cell fails too.
        return seen.size() == 1 ? *seen.begin() : "mixed";
    }

    static std::string PixelShows(const QImage& image, int x, int y)
    {
        const QRgb pixel = image.pixel(x, y);
        if (pixel == Marker)
            return "marker";
        // The background that belongs at this window position: at (10, 8) it has red 6 and green
        // 5. Background copied from another place does not match and ends as "other".
        if (pixel == qRgb(x - BitmapX, y - BitmapY, 128))
            return "field";
        if (pixel == 0xFF000000)
            return "black";
        for (int picture = 0; picture < PictureCount; ++picture)
            if (pixel == BrickColour(picture))
                return std::to_string(picture);
        return "other";
    }

    // The brick of field cell (column, fieldRow), or the background.
    std::string Brick(int column, int fieldRow) const { return Shows(board.Cell(column, fieldRow)); }
    // What the board's view last drew in the cell.
    std::string ShownBrick(int column, int row) const { return Shows(board.Shown(column, row)); }
    static std::string Shows(int colour) { return colour == 0 ? "field" : std::to_string(colour); }

    std::set<TCell> CellsNotShowing(const QImage& image, const std::string& what) const
    {
        std::set<TCell> cells;
        for (int column = 0; column < TBoard::FieldColumns; ++column)
            for (int row = 0; row < TBoard::FieldRows; ++row)
                if (CellShows(image, column, row) != what)
                    cells.insert({column, row});
        return cells;
    }

    // Cells that do not show what the field holds, as "column,row:shows".
    std::vector<std::string> WrongCells(const QImage& image) const
    {
        std::vector<std::string> wrong;
        for (int column = 0; column < TBoard::FieldColumns; ++column)
            for (int row = 0; row < TBoard::FieldRows; ++row)
                if (CellShows(image, column, row) != Brick(column, row))
                    wrong.push_back(std::to_string(column) + "," + std::to_string(row) + ":"
                                    + CellShows(image, column, row));
        return wrong;
    }

    // Counts the margin pixels that lost the marker, so it needs a FillMarker before the drawing
    // under test.
    static int ChangedPixelsOutsideField(const QImage& image)
    {
        int changed = 0;
        for (int y = 0; y < WindowHeight; ++y)
            for (int x = 0; x < WindowWidth; ++x) {
                const bool inField = x >= OriginX && x < FieldRight && y >= OriginY && y < FieldBottom;
                if (!inField && image.pixel(x, y) != Marker)
                    ++changed;
            }
        return changed;
    }

    // A field where colour 1 and 2 alternate like a chess board: no moves.
    void SetChessField()
    {
        board.Fill(3);
        FillField(board, Chequered);
    }

    // The order of the members counts: folder comes before field and bricks, whose loaders write
    // files to the current folder, and random comes before board, which is built on it.
    const TempCurrentFolder folder;
    const Bitmap field = LoadField(130, 80);
    const ImageList bricks = LoadBricks();
    ScreenWindow window;
    TRandomSource random;
    TBoard board{random};
    TPlayAtOnce player;
    std::vector<int> pauses;
    std::vector<QImage> frames;
    int pausesBeforeFlush = 0;
};

TEST_F(TBoardDrawTest, SecondDrawInARowDrawsNothing)
{
    random.Seed(3);
    board.Fill(5);
    board.Draw(window.canvas);
    EXPECT_TRUE(WrongCells(window.canvas.Image()).empty());
    FillMarker();
    board.Draw(window.canvas);
    EXPECT_TRUE(CellsNotShowing(window.canvas.Image(), "marker").empty());
}

TEST_F(TBoardDrawTest, InvalidateAllRedrawsEveryCellEmptyOnesFromTheBackgroundAtTheirOffset)
{
    SetChessField();
    for (int row = 0; row < TBoard::FieldRows; ++row)
        board.SetCell(19, row, 0);
    board.SetCell(0, 0, 0);
    board.Draw(window.canvas);
    FillMarker();
    board.InvalidateAll();
    board.Draw(window.canvas);
    const QImage& image = window.canvas.Image();
    EXPECT_TRUE(WrongCells(image).empty());
    // The field starts 6 pixels into the background picture.
    EXPECT_EQ(image.pixel(OriginX, OriginY), qRgb(6, 5, 128));
    EXPECT_EQ(CellShows(image, 19, 13), "field");
    EXPECT_EQ(ChangedPixelsOutsideField(image), 0);
    EXPECT_EQ(window.Screen, image);
}

TEST_F(TBoardDrawTest, ClearAndFillMarkEveryCellForRedrawAndDrawRemembersWhatItShowed)
{
    random.Seed(5);
    board.Fill(4);
    board.Draw(window.canvas);
    for (int column = 0; column < TBoard::FieldColumns; ++column)
        for (int row = 0; row < TBoard::FieldRows; ++row)
            ASSERT_EQ(board.Shown(column, row), board.Cell(column, row));
    for (const auto& reset : {std::function<void()>([this] { board.Fill(4); }),
                              std::function<void()>([this] { board.Clear(); })}) {
        // Draw comes first in each round, so that the cells hold real colours before the reset.
        // Without it, the marks left by Fill would make the check of Clear pass by themselves.
        board.Draw(window.canvas);
        reset();
        for (int column = 0; column < TBoard::FieldColumns; ++column)
            for (int row = 0; row < TBoard::FieldRows; ++row)
                ASSERT_EQ(board.Shown(column, row), TBoard::MustRedraw);
    }
}

// One removal and what its animation must do: the number of cells drawn by each Flush, and the
// pauses in milliseconds. There are more draws than pauses, since not every draw is followed by a
// wait.
struct TRemovalCase {
    const char* Name;
    std::vector<TCell> Group; // set to colour 3 on the chess field, clicked at its first cell
    std::vector<int> CellsPerDraw;
    std::vector<int> Pauses;
};

class TBoardRemovalTest : public TBoardDrawTest, public testing::WithParamInterface<TRemovalCase> {};

// The click settles the field at once; each Draw of its animation shows
// exactly the cells whose contents changed since the one before, and shows
// them right.
TEST_P(TBoardRemovalTest, RedrawsOnlyTheCellsThatChangedStepByStep)
{
    SetChessField();
    for (const auto& [column, row] : GetParam().Group)
        board.SetCell(column, row, 3);
    board.Draw(window.canvas);
    FillMarker();

    // What the board took as shown at each draw, column by column. The first entry is the state
    // before the click, which the first draw is compared with.
    std::vector<std::vector<std::uint8_t>> states{{}};
    for (int column = 0; column < TBoard::FieldColumns; ++column)
        for (int row = 0; row < TBoard::FieldRows; ++row)
            states.back().push_back(board.Shown(column, row));
    std::vector<int> cellsPerDraw;
    // Runs at each Flush of the animation. Painting the marker again at the end makes the cells of
    // the next draw stand out, including any that are redrawn without a change.
    window.canvas.AfterFlush = [&] {
        const QImage& image = window.canvas.Image();
        std::vector<std::uint8_t> state;
        std::set<TCell> changed;
        for (int column = 0; column < TBoard::FieldColumns; ++column)
            for (int row = 0; row < TBoard::FieldRows; ++row) {
                state.push_back(board.Shown(column, row));
                if (state.back() != states.back()[state.size() - 1])
                    changed.insert({column, row});
            }
        const std::set<TCell> drawn = CellsNotShowing(image, "marker");
        EXPECT_EQ(drawn, changed) << "draw " << cellsPerDraw.size();
        for (const auto& [column, row] : drawn)
            EXPECT_EQ(CellShows(image, column, row), ShownBrick(column, row)) << column << "," << row;
        EXPECT_EQ(window.Screen, image) << "draw " << cellsPerDraw.size() << " not on the screen";
        cellsPerDraw.push_back(static_cast<int>(drawn.size()));
        states.push_back(state);
        FillMarker();
    };
    const auto [column, row] = GetParam().Group.front();
    Play(board.ClickAt(window.canvas, OriginX + column * CellWidth + 2, OriginY + row * CellHeight + 2));
    EXPECT_EQ(cellsPerDraw, GetParam().CellsPerDraw);
    EXPECT_EQ(pauses, GetParam().Pauses);
}

std::vector<TCell> WholeColumn(int column)
{
    std::vector<TCell> cells;
    for (int row = 0; row < TBoard::FieldRows; ++row)
        cells.push_back({column, row});
    return cells;
}

// On the chess field neighbours differ, so every brick that moves changes a cell. For the pair at
// the bottom, the first pass changes all 14 rows: rows 0 and 13 become empty, and rows 1 to 12
// take the brick above. The second changes rows 1 to 13, since row 0 stays empty. The pair in rows
// 6 and 7 moves only rows 0 to 7, hence 8 and then 7. Closing the gap of column 0 changes 20 * 14
// = 280 cells.
INSTANTIATE_TEST_SUITE_P(
    Removals, TBoardRemovalTest,
    testing::Values(
        // Column 5 falls two rows, one per pass, each waiting a frame; the
        // third pass moves nothing.
        TRemovalCase{"PairAtTheBottom", {{5, 13}, {5, 12}}, {14, 13, 0, 0}, {16, 16}},
        // The gap first shows, then the closure repaints every column.
        TRemovalCase{"FirstColumn", WholeColumn(0), {14, 280, 0}, {16}},
        TRemovalCase{"PairInTheMiddleOfTheLastColumn", {{19, 6}, {19, 7}}, {8, 7, 0, 0}, {16, 16}}),
    [](const testing::TestParamInfo<TRemovalCase>& info) { return info.param.Name; });

// The board here never gets SetGraphics. What its drawing calls return must still be playable,
// without a pause, and its cells must stay MustRedraw, so that none of them counts as shown.
TEST_F(TBoardDrawTest, WithoutPicturesNothingIsDrawnAndNothingRemembered)
{
    TBoard bare(random);
    random.Seed(1);
    bare.Fill(3);
    FillMarker();
    window.canvas.Flush();
    bare.Draw(window.canvas);
    Play(bare.DrawLevelStart(window.canvas));
    Play(bare.ClickAt(window.canvas, OriginX + 1, OriginY + 1));
    EXPECT_TRUE(CellsNotShowing(window.canvas.Image(), "marker").empty());
    EXPECT_EQ(ChangedPixelsOutsideField(window.canvas.Image()), 0);
    EXPECT_TRUE(pauses.empty());
    EXPECT_EQ(bare.Shown(0, 0), TBoard::MustRedraw);
    EXPECT_EQ(bare.Shown(19, 13), TBoard::MustRedraw);
}

TEST_F(TBoardDrawTest, WithoutAFieldPictureEmptyCellsAreBlack)
{
    board.SetGraphics(nullptr, &bricks, OriginX, OriginY, BitmapX, BitmapY);
    SetChessField();
    board.SetCell(4, 0, 0);
    FillMarker();
    board.Draw(window.canvas);
    EXPECT_EQ(CellShows(window.canvas.Image(), 4, 0), "black");
    EXPECT_EQ(CellShows(window.canvas.Image(), 4, 1), "2");
    Play(board.DrawLevelStart(window.canvas, 0));
    EXPECT_EQ(CellShows(window.canvas.Image(), 4, 0), "black");
    EXPECT_EQ(CellShows(window.canvas.Image(), 5, 0), "2");
}

// A field picture that ends inside the field: what it covers comes from it,
// the rest of an empty cell is black, never the brick it showed before.
TEST_F(TBoardDrawTest, EmptyCellsBeyondTheFieldPictureAreBlack)
{
    const Bitmap small = LoadField(40, 30);
    board.SetGraphics(&small, &bricks, OriginX, OriginY, BitmapX, BitmapY);
    SetChessField();
    // Puts bricks on the canvas first, so that there is something old that could be left behind
    // when cells are emptied.
    board.Draw(window.canvas);
    for (const TCell& cell : {TCell{0, 0}, TCell{4, 0}, TCell{5, 0}, TCell{19, 0}, TCell{0, 5}})
        board.SetCell(cell.first, cell.second, 0);
    board.Draw(window.canvas);
    const QImage& image = window.canvas.Image();
    // The picture covers x 4 to 43 and y 3 to 32 of the window. Cell (4, 0) ends at x = 39 and
    // lies wholly inside; cell (0, 5) starts at y = 8 + 25 = 33, just below the picture.
    EXPECT_EQ(CellShows(image, 0, 0), "field");
    EXPECT_EQ(CellShows(image, 4, 0), "field");
    EXPECT_EQ(CellShows(image, 19, 0), "black");
    EXPECT_EQ(CellShows(image, 0, 5), "black");
    // Cell (5, 0) straddles the picture's right edge at x = 40.
    EXPECT_EQ(PixelShows(image, BitmapX + 39, OriginY), "field");
    EXPECT_EQ(PixelShows(image, BitmapX + 40, OriginY), "black");
    EXPECT_EQ(CellShows(image, 6, 0), "1");
}

std::vector<int> Repeat(int count, int milliseconds) { return std::vector<int>(static_cast<std::size_t>(count), milliseconds); }

// Each colour takes 20 columns of 2 ms and then a wait of 100 ms: 21 pauses and 140 ms, so three
// colours take 63 pauses and 420 ms.
std::vector<int> ColourPauses(int colourCount)
{
    std::vector<int> pauses;
    for (int colour = 0; colour < colourCount; ++colour) {
        const std::vector<int> columns = Repeat(20, 2);
        pauses.insert(pauses.end(), columns.begin(), columns.end());
        pauses.push_back(100);
    }
    return pauses;
}

// The pauses each reveal asks for, on a field of three colours.
std::vector<int> RevealPauses(int reveal)
{
    // Reveals 1 and 6 ask for the same pauses, as both go row by row, one from the top and the
    // other from the bottom; TBoardRevealStepTest tells them apart.
    switch (reveal) {
    case 0: return Repeat(20, 10);
    case 1: return Repeat(14, 15);
    case 2: return Repeat(35, 10);
    case 3: return Repeat(29, 8);
    case 4: return ColourPauses(3);
    case 5: return Repeat(18, 15);
    case 6: return Repeat(14, 15);
    case 7: return Repeat(15, 30);
    default: return Repeat(34, 10);
    }
}

class TBoardRevealTest : public TBoardDrawTest, public testing::WithParamInterface<int> {
protected:
    // Dealt with three colours; the border cells hold a brick, so that a
    // reveal that strays outside the field shows on the window.
    void DealWithColouredBorder()
    {
        random.Seed(17);
        board.Fill(3);
        // The board accepts cells one column and one row beyond the field, and both loops include
        // that index: column 20 for rows 0 to 14, then row 14 for columns 0 to 20.
        for (int row = 0; row <= TBoard::FieldRows; ++row)
            board.SetCell(TBoard::FieldColumns, row, 1);
        for (int column = 0; column <= TBoard::FieldColumns; ++column)
            board.SetCell(column, TBoard::FieldRows, 1);
    }
};

TEST_P(TBoardRevealTest, EndsWithTheWholeFieldDrawnAndNothingOutsideIt)
{
    DealWithColouredBorder();
    FillMarker();
    Play(board.DrawLevelStart(window.canvas, GetParam()));
    const QImage& image = window.canvas.Image();
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(WrongCells(image).empty()) << WrongCells(image).front();
    EXPECT_EQ(ChangedPixelsOutsideField(image), 0);
    EXPECT_EQ(window.Screen, image);
    FillMarker();
    board.Draw(window.canvas);
    EXPECT_TRUE(CellsNotShowing(window.canvas.Image(), "marker").empty()) << "the reveal did not remember what it showed";
}

TEST_P(TBoardRevealTest, RequestsItsPausesEachAfterItsStepIsOnTheScreen)
{
    DealWithColouredBorder();
    Play(board.DrawLevelStart(window.canvas, GetParam()));
    EXPECT_EQ(pauses, RevealPauses(GetParam()));
    EXPECT_EQ(pausesBeforeFlush, 0);
}

INSTANTIATE_TEST_SUITE_P(AllReveals, TBoardRevealTest, testing::Range(0, TBoard::RevealCount));

TEST_F(TBoardDrawTest, PauseSumsOfTheReveals)
{
    const std::vector<int> sums{200, 210, 350, 232, 3 * (20 * 2 + 100), 270, 210, 450, 340};
    random.Seed(2);
    board.Fill(3);
    for (int reveal = 0; reveal < TBoard::RevealCount; ++reveal) {
        pauses.clear();
        Play(board.DrawLevelStart(window.canvas, reveal));
        EXPECT_EQ(std::accumulate(pauses.begin(), pauses.end(), 0), sums[static_cast<std::size_t>(reveal)])
            << "reveal " << reveal;
    }
}

TEST_F(TBoardDrawTest, ColourRevealPausesGrowWithTheColourCount)
{
    random.Seed(4);
    board.Fill(10);
    Play(board.DrawLevelStart(window.canvas, 4));
    EXPECT_EQ(pauses, ColourPauses(10));
}

// For the reveals whose steps show whole sets of cells: the pause after which
// a cell first shows its brick.
struct TStepCase {
    int Reveal;
    // Returns an index into frames, counted from 0: the cell shows the background in earlier
    // frames and its brick from this one on.
    std::function<int(int column, int row, int colour)> FirstPause;
};

class TBoardRevealStepTest : public TBoardDrawTest, public testing::WithParamInterface<TStepCase> {};

TEST_P(TBoardRevealStepTest, EachStepShowsItsCellsAndTheRestStillErased)
{
    random.Seed(23);
    board.Fill(3);
    Play(board.DrawLevelStart(window.canvas, GetParam().Reveal));
    for (std::size_t pause = 0; pause < frames.size(); ++pause)
        for (int column = 0; column < TBoard::FieldColumns; ++column)
            for (int row = 0; row < TBoard::FieldRows; ++row) {
                const int first = GetParam().FirstPause(column, row, board.Cell(column, row));
                const std::string expected = first <= static_cast<int>(pause) ? Brick(column, row) : "field";
                ASSERT_EQ(CellShows(frames[pause], column, row), expected)
                    << "cell " << column << "," << row << " at pause " << pause;
            }
}

// The sum c - r + 13 numbers the diagonals from 0 at cell (0, 13) to 32 at (19, 0). Reveal 8
// follows that number; reveal 2 runs it backwards from 2 to 34, so its first two pauses show only
// background. Reveal 5 starts at both corners, with 0 at (0, 13) and 2 at (19, 0), and its fronts
// meet where c - r is 4 and 5, at pauses 17 and 16. Reveal 4 has 21 pauses for each colour: colour
// 2 in column 7 shows at 21 + 7 = 28.
INSTANTIATE_TEST_SUITE_P(
    StepReveals, TBoardRevealStepTest,
    testing::Values(TStepCase{0, [](int c, int, int) { return c; }},
                    TStepCase{1, [](int, int r, int) { return r; }},
                    TStepCase{2, [](int c, int r, int) { return 34 - (c - r + 13); }},
                    TStepCase{4, [](int c, int, int colour) { return (colour - 1) * 21 + c; }},
                    TStepCase{5, [](int c, int r, int) { return c - r <= 4 ? c - r + 13 : 21 - (c - r); }},
                    TStepCase{6, [](int, int r, int) { return 13 - r; }},
                    TStepCase{8, [](int c, int r, int) { return c - r + 13; }}),
    [](const testing::TestParamInfo<TStepCase>& info) { return "Reveal" + std::to_string(info.param.Reveal); });

// Ring by ring: down a side of 14, along 19, up 13, back 18, and so on; the
// last turn shows nothing new.
TEST_F(TBoardDrawTest, SpiralShowsOneSideOfARingAtEachTurn)
{
    random.Seed(29);
    board.Fill(3);
    Play(board.DrawLevelStart(window.canvas, 3));
    ASSERT_EQ(frames.size(), 29u);
    std::size_t shown = 0;
    // Two turns share one side number. Turns 0 and 1 add 14 and 19 cells, turns 2 and 3 add 13 and
    // 18, turns 26 and 27 add 1 and 6, and turn 28 adds 14 - 14 = 0. Together that is 105 + 175 =
    // 280, the whole field.
    for (std::size_t turn = 0; turn < frames.size(); ++turn) {
        const std::size_t nowShown = CellsNotShowing(frames[turn], "field").size();
        const int side = static_cast<int>(turn / 2);
        const int expected = turn % 2 == 0 ? 14 - side : 19 - side;
        EXPECT_EQ(static_cast<int>(nowShown - shown), expected) << "turn " << turn;
        shown = nowShown;
    }
    EXPECT_EQ(CellShows(frames[0], 0, 13), Brick(0, 13));
    EXPECT_EQ(CellShows(frames[0], 1, 13), "field");
    EXPECT_EQ(CellShows(frames[1], 19, 13), Brick(19, 13));
    EXPECT_EQ(CellShows(frames[1], 19, 12), "field");
}

// Screen row l of step k shows field row (28 - l - k) mod 15; the border row
// leaves the screen row as it was.
TEST_F(TBoardDrawTest, RollingStripShowsTheRowsRolledIntoPlace)
{
    board.Fill(3);
    // Each row has one colour of its own, 1 to 14, so the colour read back tells the field row,
    // and two columns are enough to check a line.
    FillField(board, [](int, int row) { return 1 + row; });
    Play(board.DrawLevelStart(window.canvas, 7));
    ASSERT_EQ(frames.size(), 15u);
    std::vector<std::string> shows(TBoard::FieldRows, "field");
    for (int step = 0; step < 15; ++step) {
        for (int line = 0; line < step; ++line) {
            const int fieldRow = (28 - line - step) % 15;
            if (fieldRow != TBoard::FieldRows)
                shows[static_cast<std::size_t>(line)] = std::to_string(1 + fieldRow);
        }
        for (int line = 0; line < TBoard::FieldRows; ++line)
            for (const int column : {0, 19})
                ASSERT_EQ(CellShows(frames[static_cast<std::size_t>(step)], column, line), shows[static_cast<std::size_t>(line)])
                    << "screen row " << line << " at step " << step;
    }
    EXPECT_TRUE(WrongCells(window.canvas.Image()).empty());
}

// The reveal is the random source's next number modulo 9.
TEST_F(TBoardDrawTest, LevelStartPicksTheRevealFromTheRandomSource)
{
    std::set<int> picked;
    for (unsigned seed = 1; seed <= 30; ++seed) {
        random.Seed(99);
        board.Fill(3);
        const int reveal = TRandomSource(seed).Below(TBoard::RevealCount);
        picked.insert(reveal);
        // Seeded again after Fill, so that the reveal is picked with the first number of this
        // seed, just as the separate source above did for the expected one.
        random.Seed(seed);
        pauses.clear();
        Play(board.DrawLevelStart(window.canvas));
        EXPECT_EQ(pauses, RevealPauses(reveal)) << "seed " << seed;
    }
    EXPECT_GT(picked.size(), 1u);
}

TEST_F(TBoardDrawTest, ARevealNumberOutOfRangeDrawsTheFieldAtOnce)
{
    random.Seed(6);
    board.Fill(3);
    for (const int reveal : {-1, TBoard::RevealCount}) {
        FillMarker();
        Play(board.DrawLevelStart(window.canvas, reveal));
        EXPECT_TRUE(WrongCells(window.canvas.Image()).empty()) << reveal;
        EXPECT_EQ(window.Screen, window.canvas.Image());
    }
    EXPECT_TRUE(pauses.empty());
}

// Its 20 pauses of 10 ms pass on the event loop's timer, which goes on
// running meanwhile.
TEST_F(TBoardDrawTest, OnTheSystemsTimerTheRevealTakesItsPausesWhileTheEventLoopRuns)
{
    random.Seed(8);
    board.Fill(3);
    TAnimationClock clock(SystemServices());
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    // A second timer that can only tick while the loop runs. A clock that blocked the thread
    // during its pauses would leave the count too low.
    ticker.start(1);
    QEventLoop loop;
    const auto start = std::chrono::steady_clock::now();
    clock.Play(board.DrawLevelStart(window.canvas, 0), [&loop] { loop.quit(); });
    loop.exec();
    // The least that 20 pauses of 10 ms can take; there is no upper limit, since timers may fire
    // late.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_GT(ticks, 10) << "the event loop ran between the steps";
    EXPECT_TRUE(WrongCells(window.canvas.Image()).empty());
}

}
