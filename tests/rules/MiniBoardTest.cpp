/*
 * Checks the small board: which brick a click hits, which group goes, how bricks fall and slide,
 * how the score counts and what is drawn. The field stands on a corner, so cell (0, 0) is at the
 * left, (13, 0) at the top, (13, 13) at the right and (0, 13) at the bottom. A click makes the
 * board return an animation; the recording paint box plays it to the end and keeps the redraws,
 * polygons and pauses for comparison. Besides its cells the board keeps what it last drew, and
 * Draw paints only the difference.
 */
#include "rules/Drawtool.h"
#include "rules/TMiniBoard.h"
#include "support/AnimationPlayers.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int Size = TMiniBoard::FieldSize;

// Keeps the pen and brush in force when the polygon was drawn, since later calls change them.
struct TPolygonDrawn {
    TColor Pen;
    TColor Brush;
    std::vector<TPoint> Points;
};

// A paint box of a given width that records the field as the board showed it
// at every redraw, every polygon drawn, and each pause of the animations
// played with the number of redraws before it.
class RecordingPaintBox : public IPaintBox, public IPenCanvas {
public:
    // Holds the board by reference, so the board must outlive it. The pause callback captures
    // this, so the object must not be copied or moved once built.
    RecordingPaintBox(const TMiniBoard& board, int width) : FBoard(board), FWidth(width)
    {
        // Frames.size() at this moment is the number of redraws so far, which ties a pause to the
        // frame it follows.
        FPlayer.OnPause = [this](int milliseconds) { Pauses.push_back({Frames.size(), milliseconds}); };
    }

    int Width() const override { return FWidth; }
    IPenCanvas& Canvas() override { return *this; }
    void SetPen(TColor colour, int) override { FPen = colour; }
    void SetBrush(TColor colour) override { FBrush = colour; }
    void Polygon(const std::vector<TPoint>& points) override { Polygons.push_back({FPen, FBrush, points}); }
    // A flush ends a redraw, so the shown field is copied here, before the next step of the
    // animation changes it.
    void Flush() override { Frames.push_back(Snapshot()); }
    void Play(TAnimation animation) { FPlayer.Play(std::move(animation)); }

    // What the board last drew, row by row from row 0; '.' is empty, digits are colours.
    std::vector<std::string> Snapshot() const
    {
        std::vector<std::string> rows;
        for (int row = 0; row < Size; ++row) {
            std::string line;
            for (int column = 0; column < Size; ++column) {
                // Reads Shown and not Cell, because the drawn state can differ from the cells
                // until the next Draw. One character per cell works for colours up to 9.
                const int colour = FBoard.Shown(column, row);
                line += colour == 0 ? '.' : static_cast<char>('0' + colour);
            }
            rows.push_back(line);
        }
        return rows;
    }

    std::vector<std::vector<std::string>> Frames;
    std::vector<std::pair<std::size_t, int>> Pauses;
    std::vector<TPolygonDrawn> Polygons;

private:
    const TMiniBoard& FBoard;
    int FWidth;
    TColor FPen = 0;
    TColor FBrush = 0;
    TPlayAtOnce FPlayer;
};

// The design size: 314 / 14 gives cells of 22 pixels.
class TMiniBoardTest : public testing::Test {
protected:
    void SetField(const std::vector<std::string>& rows)
    {
        // Needed because the loops write only bricks: dots, short rows and missing rows leave
        // their cells as they are.
        board.Clear();
        for (int row = 0; row < static_cast<int>(rows.size()); ++row)
            for (int column = 0; column < static_cast<int>(rows[row].size()); ++column)
                if (rows[row][column] != '.')
                    board.SetCell(column, row, static_cast<std::uint8_t>(rows[row][column] - '0'));
    }

    // The last rows of the field, from the top; rows above are empty.
    void SetBottomRows(const std::vector<std::string>& rows)
    {
        // Two rows given mean 12 empty ones above, so they land in rows 12 and 13. More than 14
        // rows would wrap this unsigned subtraction.
        std::vector<std::string> field(Size - rows.size(), std::string(Size, '.'));
        field.insert(field.end(), rows.begin(), rows.end());
        SetField(field);
    }

    // Aims at the middle of the diamond: cell (0, 13) has its origin at (143, 286), so the click
    // goes to (154, 297).
    void ClickCell(int column, int row)
    {
        const TPoint origin = TMiniBoard::CellOrigin(column, row, 22);
        ClickAt(origin.X + 11, origin.Y + 11);
    }
    // Plays the returned animation to its end, so a test sees the board after the falls and slides
    // are done.
    void ClickAt(int x, int y) { paintBox.Play(board.ClickAt(paintBox, x, y)); }

    // The order of these three matters: the board is built on random, and the paint box on the
    // board.
    TRandomSource random;
    TMiniBoard board{random};
    RecordingPaintBox paintBox{board, 314};
};

// Removed is 2 when the click should hit the pair and 0 when it should miss.
struct TClickCase {
    const char* Name;
    int X, Y;
    TPoint Brick, Partner;
    int Removed;
};

class CellFormula : public TMiniBoardTest, public testing::WithParamInterface<TClickCase> {};

// Only the pair Brick + Partner is on the field: the click removes it exactly
// when the point lies in one of its two diamonds.
TEST_P(CellFormula, ClickHitsTheDiamondHoldingThePoint)
{
    const TClickCase& click = GetParam();
    // A click does not remove a lone brick, so it takes two of one colour to make a hit visible.
    board.SetCell(click.Brick.X, click.Brick.Y, 2);
    board.SetCell(click.Partner.X, click.Partner.Y, 2);
    ClickAt(click.X, click.Y);
    EXPECT_EQ(board.Removed(), click.Removed);
}

// Points (16, 148) and (16, 160) lie exactly on the edges that cell (0, 0) shares with (1, 0) and
// (0, 1). An edge belongs to the lower column or row, so both points hit (0, 0); one pixel further
// right, at x = 17, they hit the neighbour. The cases expecting 0 put the pair beyond the edge.
// The names become part of the test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Points, CellFormula, testing::Values(
    TClickCase{"LeftCornerCell", 11, 154, {0, 0}, {0, 1}, 2},
    TClickCase{"TopCornerCell", 154, 11, {13, 0}, {12, 0}, 2},
    TClickCase{"RightCornerCell", 297, 154, {13, 13}, {12, 13}, 2},
    TClickCase{"BottomCornerCell", 154, 297, {0, 13}, {1, 13}, 2},
    TClickCase{"ColumnEdgeBelongsToLowerColumn", 16, 148, {0, 0}, {0, 1}, 2},
    TClickCase{"ColumnEdgeMissesHigherColumn", 16, 148, {1, 0}, {1, 1}, 0},
    TClickCase{"RowEdgeBelongsToLowerRow", 16, 160, {0, 0}, {1, 0}, 2},
    TClickCase{"RowEdgeMissesHigherRow", 16, 160, {0, 1}, {1, 1}, 0},
    TClickCase{"JustPastColumnEdge", 17, 148, {1, 0}, {1, 1}, 2},
    TClickCase{"JustPastRowEdge", 17, 160, {0, 1}, {1, 1}, 2}),
    [](const testing::TestParamInfo<TClickCase>& info) { return std::string(info.param.Name); });

class OutsideTheField : public TMiniBoardTest, public testing::WithParamInterface<TPoint> {};

TEST_P(OutsideTheField, ClickChangesNothing)
{
    // With the field full of one colour, a hit on any brick would remove all 196, so a count of 0
    // proves the miss.
    SetField(std::vector<std::string>(Size, std::string(Size, '1')));
    ClickAt(GetParam().X, GetParam().Y);
    EXPECT_EQ(board.Removed(), 0);
    EXPECT_EQ(board.Cell(0, 0), 1);
    EXPECT_TRUE(paintBox.Frames.empty());
}

// The first four points are corners of the box, which the diamond-shaped field does not reach. The
// others lie close to its tips: cell (13, 13) has its centre at x = 297 and reaches to 308, so 309
// misses.
INSTANTIATE_TEST_SUITE_P(Points, OutsideTheField, testing::Values(
    TPoint{0, 0}, TPoint{313, 0}, TPoint{0, 316}, TPoint{313, 316}, TPoint{3, 145},
    TPoint{309, 154}, TPoint{154, 310}, TPoint{160, 2}));

TEST_F(TMiniBoardTest, GroupsOfTwoAndSixScoreOneAndTwentyFive)
{
    // A group of n bricks scores (n - 1) squared: 2 give 1 and 6 give 25. The pair lies on top of
    // the 2s, so removing it leaves them in place for the second click.
    SetBottomRows({
        "11............",
        "222222.......3",
    });
    ClickCell(0, 12);
    EXPECT_EQ(board.LastScore(), 1);
    ClickCell(3, 13);
    EXPECT_EQ(board.LastScore(), 25);
    EXPECT_EQ(board.Score(), 26);
    EXPECT_EQ(board.Removed(), 8);
}

TEST_F(TMiniBoardTest, ClickWithoutPartnerResetsLastScoreOnly)
{
    // Once the pair is gone, the 3 slides from column 3 to column 0, so the second click at the
    // same place hits a brick without a partner.
    SetBottomRows({"11.3"});
    ClickCell(0, 13);
    ASSERT_EQ(board.LastScore(), 1);
    ClickCell(0, 13);
    EXPECT_EQ(board.LastScore(), 0);
    EXPECT_EQ(board.Score(), 1);
    EXPECT_EQ(board.Cell(0, 13), 3);
}

// The row of the frame's field from column 0, '.' for empty, digits for colours.
std::string RowStart(const TMiniBoard::TGrid& cells, int row, int length)
{
    std::string line;
    for (int column = 0; column < length; ++column)
        line += cells(column, row) == 0 ? '.' : static_cast<char>('0' + cells(column, row));
    return line;
}

TEST_F(TMiniBoardTest, SlideMovesBricksOneCellPerPassIntoTheCorner)
{
    // Slide is called directly and collects its frames instead of drawing them. Row 13 reaches the
    // corner in two passes and row 12 needs three. The fourth pass moves nothing, so its frame
    // repeats the third and has a pause of 0.
    SetBottomRows({
        "...2..........",
        "..13..........",
    });
    TMiniBoard::TFrames frames;
    board.Slide(frames);
    std::vector<std::vector<std::string>> bottomRows;
    std::vector<int> pauses;
    for (const auto& frame : frames) {
        bottomRows.push_back({RowStart(frame.Cells, 12, 5), RowStart(frame.Cells, 13, 5)});
        pauses.push_back(frame.Pause);
    }
    const std::vector<std::vector<std::string>> expected{
        {"..2..", ".13.."},
        {".2...", "13..."},
        {"2....", "13..."},
        {"2....", "13..."},
    };
    EXPECT_EQ(bottomRows, expected);
    EXPECT_EQ(pauses, (std::vector<int>{16, 16, 16, 0})) << "a frame's wait after each pass that moved";
}

TEST_F(TMiniBoardTest, BricksFallFirstThenSlide)
{
    SetBottomRows({
        "2..",
        "1.3",
        "113",
    });
    // The click takes the three 1s and leaves the 2 in row 11 and both 3s in column 2. The 2 has
    // two empty cells below it, so it needs two passes to land.
    ClickCell(0, 13);
    ASSERT_EQ(board.Removed(), 3);
    std::vector<std::string> cornerFrames;
    // Columns 0 to 2 of rows 11, 12 and 13, joined by bars, cover the bricks of this field.
    for (const auto& frame : paintBox.Frames)
        cornerFrames.push_back(frame[11].substr(0, 3) + "|" + frame[12].substr(0, 3) + "|" + frame[13].substr(0, 3));
    const std::vector<std::string> expected{
        "...|2.3|..3", // fall, first pass
        "...|..3|2.3", // second pass: the 2 lands, the gap beside it stays
        "...|..3|2.3", // nothing fell
        "...|.3.|23.", // slide, first pass: both 3s move one column
        "...|3..|23.", // second pass
        "...|3..|23.", // nothing slid
        "...|3..|23.", // the closing draw
    };
    EXPECT_EQ(cornerFrames, expected);
    // A frame after each pass that moved something, none after the others.
    using TPauses = std::vector<std::pair<std::size_t, int>>;
    // The first number counts the frames drawn before the pause. 3 and 6 are absent because those
    // passes moved nothing, and 7 because it is the closing draw.
    EXPECT_EQ(paintBox.Pauses, (TPauses{{1, 16}, {2, 16}, {4, 16}, {5, 16}}));
}

TEST_F(TMiniBoardTest, GapInTheBottomRowFillsFromTheRight)
{
    SetBottomRows({
        "3.............",
        "113...........",
    });
    // The upper 3 falls into column 0 first, so the gap that remains is column 1, and the 3 from
    // column 2 slides into it.
    ClickCell(0, 13);
    EXPECT_EQ(paintBox.Snapshot()[13].substr(0, 4), "33..");
    EXPECT_EQ(paintBox.Snapshot()[12].substr(0, 4), "....");
}

struct TPairCase {
    TPoint First, Second;
    bool Move;
};

class PairsOnTheField : public testing::TestWithParam<TPairCase> {};

TEST_P(PairsOnTheField, HasMovesSeesOrthogonalPairsUpToTheHighEdges)
{
    TRandomSource random;
    TMiniBoard board(random);
    board.SetCell(GetParam().First.X, GetParam().First.Y, 2);
    board.SetCell(GetParam().Second.X, GetParam().Second.Y, 2);
    EXPECT_EQ(board.HasMoves(), GetParam().Move);
}

// The first two pairs end in the last column and row, where a search stopping one cell short would
// miss them. A diagonal pair and a pair with an empty cell between them are no moves.
INSTANTIATE_TEST_SUITE_P(Pairs, PairsOnTheField, testing::Values(
    TPairCase{{13, 12}, {13, 13}, true},
    TPairCase{{12, 13}, {13, 13}, true},
    TPairCase{{0, 0}, {1, 0}, true},
    TPairCase{{12, 12}, {13, 13}, false},
    TPairCase{{0, 0}, {0, 2}, false}));

TEST_F(TMiniBoardTest, ClearingTheFieldCountsAllBricks)
{
    SetField(std::vector<std::string>(Size, std::string(Size, '3')));
    ClickCell(5, 5);
    EXPECT_EQ(board.Removed(), TMiniBoard::FieldCells);
    // The whole field is one group of 196 bricks, which scores 195 squared, 38025.
    EXPECT_EQ(board.Score(), 195 * 195);
    EXPECT_FALSE(board.HasMoves());
}

// The dealing itself is the shared brick grid's, tested with the main board.
TEST_F(TMiniBoardTest, FillDealsANewFieldOfItsColoursAndKeepsTheScore)
{
    // Removing a pair first makes the score 1 and the removed count 2, so the checks below can
    // show that Fill keeps the one and resets the other.
    SetBottomRows({"11"});
    ClickCell(0, 13);
    board.Fill(3);
    for (int column = 0; column < Size; ++column)
        for (int row = 0; row < Size; ++row)
            ASSERT_TRUE(board.Cell(column, row) >= 1 && board.Cell(column, row) <= 3) << column << "," << row;
    // Index 14 is one past the field. Reading it must give 0, an empty cell, even after a deal.
    EXPECT_EQ(board.Cell(Size, 0), 0);
    EXPECT_EQ(board.Cell(0, Size), 0);
    EXPECT_EQ(board.Removed(), 0);
    EXPECT_EQ(board.Score(), 1);
    // This mark makes the next Draw paint the cell even if its new colour equals the one drawn
    // before.
    EXPECT_EQ(board.Shown(4, 4), TMiniBoard::MustRedraw);
}

TEST_F(TMiniBoardTest, ResetScoreClearsBothCounters)
{
    SetBottomRows({"11"});
    ClickCell(0, 13);
    board.ResetScore();
    EXPECT_EQ(board.Score(), 0);
    EXPECT_EQ(board.LastScore(), 0);
}

TEST_F(TMiniBoardTest, DrawDrawsOnlyChangedCellsInThePaletteWithTheGreyPen)
{
    board.Fill(3);
    board.Draw(paintBox);
    ASSERT_EQ(paintBox.Polygons.size(), static_cast<std::size_t>(TMiniBoard::FieldCells));
    paintBox.Polygons.clear();
    // Sets the top cell to 3 whatever Fill dealt there, so that the later 1 is a real change.
    board.SetCell(13, 0, 3);
    board.SetCell(0, 13, 0);
    board.InvalidateAll();
    // Takes the current cells as already drawn, which replaces the marks InvalidateAll has just
    // set. Called in the other order, the marks would survive and Draw would paint 196 polygons
    // instead of one.
    board.RememberShown();
    board.SetCell(13, 0, 1);
    board.Draw(paintBox);
    ASSERT_EQ(paintBox.Polygons.size(), 1u);
    EXPECT_EQ(paintBox.Polygons[0].Pen, 0xD4D4D4);
    EXPECT_EQ(paintBox.Polygons[0].Brush, 0x008000);
    // Cell (13, 0) has its origin at (143, 0). With cells of 22 pixels the outline runs from the
    // top through right, bottom and left, and back to the top.
    const std::vector<std::pair<int, int>> expected{{154, 0}, {165, 11}, {154, 22}, {143, 11}, {154, 0}};
    std::vector<std::pair<int, int>> points;
    for (const TPoint& point : paintBox.Polygons[0].Points)
        points.emplace_back(point.X, point.Y);
    EXPECT_EQ(points, expected);
}

TEST_F(TMiniBoardTest, EmptyCellsAreWhiteDiamonds)
{
    board.Draw(paintBox);
    // Without this check the loop would also pass on a board that drew nothing.
    ASSERT_FALSE(paintBox.Polygons.empty());
    for (const TPolygonDrawn& polygon : paintBox.Polygons)
        ASSERT_EQ(polygon.Brush, 0xFFFFFF);
}

TEST(MiniBoardPalette, HoldsTheSixColours)
{
    // The index is the cell's value, so the order matters as much as the colours: 0, an empty
    // cell, is white.
    EXPECT_EQ(TMiniBoard::Palette, (std::array<TColor, 6>{0xFFFFFF, 0x008000, 0xFF0000, 0x0000FF, 0x800080, 0x000000}));
}

struct TColourCase {
    std::uint8_t Value;
    TColor Brush;
};

class CellColours : public testing::TestWithParam<TColourCase> {};

// Values past the palette, as a field dealt with too many colours holds,
// are drawn black instead of reading beyond it.
TEST_P(CellColours, DrawFillsTheTopCellWithItsColour)
{
    TRandomSource random;
    TMiniBoard board(random);
    RecordingPaintBox paintBox(board, 314);
    board.SetCell(13, 0, GetParam().Value);
    board.Draw(paintBox);
    ASSERT_EQ(paintBox.Polygons.size(), static_cast<std::size_t>(TMiniBoard::FieldCells));
    // An outline starts at its top corner, and (154, 0) is that of cell (13, 0). The list must
    // hold exactly one brush, so drawing the cell twice would fail as well.
    std::vector<TColor> topCell;
    for (const TPolygonDrawn& polygon : paintBox.Polygons)
        if (polygon.Points.front().X == 154 && polygon.Points.front().Y == 0)
            topCell.push_back(polygon.Brush);
    EXPECT_EQ(topCell, std::vector<TColor>{GetParam().Brush});
}

// 5 is the last palette entry and black itself; 6 and 254 lie past the end and must look the same.
INSTANTIATE_TEST_SUITE_P(Values, CellColours, testing::Values(
    TColourCase{3, 0x0000FF}, TColourCase{4, 0x800080}, TColourCase{5, 0x000000},
    TColourCase{6, 0x000000}, TColourCase{254, 0x000000}));

struct TOriginCase {
    int Column, Row, CellSize;
    TPoint Origin;
};

class CellGeometry : public testing::TestWithParam<TOriginCase> {};

// Both coordinates are worked out in floating point and truncated.
TEST_P(CellGeometry, SquareCornerOfTheCell)
{
    const TOriginCase& cell = GetParam();
    const TPoint origin = TMiniBoard::CellOrigin(cell.Column, cell.Row, cell.CellSize);
    EXPECT_EQ(origin.X, cell.Origin.X);
    EXPECT_EQ(origin.Y, cell.Origin.Y);
}

// X is (column + row) half cells and Y is (13 - column + row) half cells. For {1, 0, 21} half a
// cell is 10.5, so X is cut from 10.5 to 10 and Y is 12 * 10.5 = 126. Cutting the half to 10
// before multiplying would give 120.
INSTANTIATE_TEST_SUITE_P(Cells, CellGeometry, testing::Values(
    TOriginCase{0, 0, 22, {0, 143}},
    TOriginCase{13, 0, 22, {143, 0}},
    TOriginCase{13, 13, 22, {286, 143}},
    TOriginCase{0, 13, 22, {143, 286}},
    TOriginCase{1, 0, 21, {10, 126}},
    TOriginCase{0, 1, 21, {10, 147}},
    TOriginCase{13, 0, 21, {136, 0}},
    TOriginCase{2, 1, 3, {4, 18}}));

TEST(DiamondOutline, RunsThroughTheFourCornersAndCloses)
{
    // Keeps only the last polygon, which is enough for a single diamond.
    struct : IPenCanvas {
        void SetPen(TColor, int) override {}
        void SetBrush(TColor) override {}
        void Polygon(const std::vector<TPoint>& points) override { Points = points; }
        void Flush() override {}
        std::vector<TPoint> Points;
    } canvas;
    // For the odd size 7 the half is cut to 3, so the top is at x = 10 + 3 = 13 while the right
    // corner is at 10 + 7 = 17. The right half is therefore one pixel wider than the left.
    DrawDiamond(canvas, 10, 20, 7);
    std::vector<std::pair<int, int>> points;
    for (const TPoint& point : canvas.Points)
        points.emplace_back(point.X, point.Y);
    EXPECT_EQ(points, (std::vector<std::pair<int, int>>{{13, 20}, {17, 23}, {13, 27}, {10, 23}, {13, 20}}));
}

TEST(NarrowPaintBox, DrawsNothingAndIgnoresClicks)
{
    TRandomSource random;
    TMiniBoard board(random);
    // 13 / 14 is 0 in whole numbers, so the cells have no size. The pair set below would be
    // removed if the click counted as a hit on (0, 0).
    RecordingPaintBox paintBox(board, 13);
    board.SetCell(0, 0, 1);
    board.SetCell(0, 1, 1);
    board.Draw(paintBox);
    EXPECT_EQ(board.ClickAt(paintBox, 0, 0).Steps(), 0u);
    EXPECT_TRUE(paintBox.Polygons.empty());
    EXPECT_EQ(board.Removed(), 0);
    EXPECT_EQ(board.Cell(0, 0), 1);
}

}
