/*
 * Checks the main board's rules: which groups a click removes, what they score, how bricks fall
 * and columns close, and how a field is dealt and cleared. A test sets a field from a text
 * pattern, clicks a cell and plays the returned animation on a canvas that stores a picture of the
 * field at each flush. The board's cells and score are settled when the click returns, while the
 * animation only changes what is shown, so tests read results from the board and movement from the
 * stored frames. The last tests cover the lookup of the cell under a point.
 */
#include "rules/TBoard.h"
#include "support/AnimationPlayers.h"
#include "support/FieldFill.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// Used for the picture size and for the click points alike, so that the two cannot drift apart.
constexpr int CellSize = 10;

class TenPixelBricks : public IImageList {
public:
    int Width() const override { return CellSize; }
    int Height() const override { return CellSize; }
    int Count() const override { return 11; }
};

// Records the field as the board's view showed it at every redraw, and each
// pause of the animations played with the number of redraws before it.
class RecordingCanvas : public ICanvas {
public:
    // Keeps a reference to the board and hands its own address to the player, so the board must
    // outlive the canvas and the canvas must not be moved.
    explicit RecordingCanvas(const TBoard& board) : FBoard(board)
    {
        FPlayer.OnPause = [this](int milliseconds) { Pauses.push_back({Frames.size(), milliseconds}); };
    }
    void CopyRect(const TRect&, const IBitmap&, const TRect&) override {}
    void DrawImage(const IImageList&, int, int, int) override {}
    void FillRect(const TRect&, TColor) override {}
    // One flush ends one redraw and so makes one frame.
    void Flush() override { Frames.push_back(Snapshot()); }
    void Play(TAnimation animation) { FPlayer.Play(std::move(animation)); }

    std::vector<std::vector<std::string>> Frames;
    // The first number is how many frames were stored before the pause: {2, 16} is a pause of 16
    // milliseconds after the second redraw.
    std::vector<std::pair<std::size_t, int>> Pauses;

private:
    std::vector<std::string> Snapshot() const
    {
        std::vector<std::string> rows;
        for (int row = 0; row < TBoard::FieldRows; ++row) {
            std::string line;
            for (int column = 0; column < TBoard::FieldColumns; ++column) {
                // Reads Shown and not Cell, because the cells already hold the final field while
                // the animation runs.
                const int colour = FBoard.Shown(column, row);
                line += colour == 0 ? '.' : static_cast<char>('0' + colour);
            }
            rows.push_back(line);
        }
        return rows;
    }
    const TBoard& FBoard;
    TPlayAtOnce FPlayer;
};

class TBoardTest : public testing::Test {
protected:
    // The field's corner is at 0,0, so a pixel divided by CellSize gives its cell. The test of a
    // board without pictures does not use this fixture, as it needs this call left out.
    TBoardTest() { board.SetGraphics(nullptr, &bricks, 0, 0, 0, 0); }

    // The bottom rows of the field, from the top; '.' is empty, digits are
    // colours. Columns right of the pattern hold one brick each, alternating
    // colours 5 and 6, so that they neither close nor join a group.
    void SetField(const std::vector<std::string>& rows)
    {
        // Fill resets the count of removed bricks and brings the columns back to 20; the bricks it
        // deals are overwritten below. The score stays, so a test that sets a second field has to
        // reset it by itself.
        board.Fill(6);
        const int top = TBoard::FieldRows - static_cast<int>(rows.size());
        const int width = static_cast<int>(rows.front().size());
        FillField(board, [&](int column, int row) { return PatternCell(rows, column, row - top, width); });
    }

    static int PatternCell(const std::vector<std::string>& rows, int column, int line, int width)
    {
        // Column 3 gets colour 6 and column 4 colour 5. One brick in each of these columns also
        // keeps them from being closed as empty.
        if (column >= width)
            return line == static_cast<int>(rows.size()) - 1 ? 5 + column % 2 : 0;
        // The test for a negative line must come first, as it guards the index into rows.
        if (line < 0 || rows[line][column] == '.')
            return 0;
        return rows[line][column] - '0';
    }

    // Aims at the middle of the cell.
    void Click(int column, int row) { ClickAt(column * CellSize + 5, row * CellSize + 5); }
    // Plays the animation to its end before returning, so the frames and pauses are complete for
    // the checks that follow.
    void ClickAt(int x, int y) { canvas.Play(board.ClickAt(canvas, x, y)); }

    static constexpr int Bottom = TBoard::FieldRows - 1;

    TenPixelBricks bricks;
    TRandomSource random;
    TBoard board{random};
    RecordingCanvas canvas{board};
};

// The bottom left 2 has a 1 above it and a 1 beside it; the other 2 touches it only at the corner.
// A click without effect gives no redraw and no pause either.
TEST_F(TBoardTest, DiagonalNeighboursAreNoMove)
{
    SetField({"12", "21"});
    Click(0, Bottom);
    EXPECT_EQ(board.LastScore(), 0);
    EXPECT_EQ(board.Cell(0, Bottom), 2);
    EXPECT_EQ(board.Cell(1, Bottom - 1), 2);
    EXPECT_TRUE(canvas.Frames.empty());
    EXPECT_TRUE(canvas.Pauses.empty());
}

struct GroupCase {
    std::vector<std::string> Field;
    int Points;
};

class GroupScore : public TBoardTest, public testing::WithParamInterface<GroupCase> {};

// The board is new for each case, so its total equals the score of the one click.
TEST_P(GroupScore, ScoresSquareOfOneLess)
{
    SetField(GetParam().Field);
    Click(0, Bottom);
    EXPECT_EQ(board.LastScore(), GetParam().Points);
    EXPECT_EQ(board.Score(), GetParam().Points);
}

// A group of n bricks scores (n - 1) squared: five 1s in {"12", "11", "11"} give 16, ten in a row
// give 81, and the seven of the U shape give 36.
INSTANTIATE_TEST_SUITE_P(Groups, GroupScore,
    testing::Values(GroupCase{{"112"}, 1}, GroupCase{{"1112"}, 4},
                    GroupCase{{"12", "11", "11"}, 16}, GroupCase{{"1111111111"}, 81},
                    // Another colour ends the group; the flood follows bends.
                    GroupCase{{"11211"}, 1}, GroupCase{{"121", "121", "111"}, 36}));

TEST_F(TBoardTest, TwoRemovalsOfThreeScoreEightOneOfSixScoresTwentyFive)
{
    // The first click takes the three 3s, after which the 1s fall to the bottom row, so the same
    // click takes them too: 4 + 4 = 8.
    SetField({"1112", "3334"});
    Click(0, Bottom);
    Click(0, Bottom);
    EXPECT_EQ(board.Score(), 8);

    SetField({"111", "111"});
    // Setting the field keeps the 8 points, which would otherwise be added to the 25.
    board.ResetScore();
    Click(0, Bottom);
    EXPECT_EQ(board.Score(), 25);
}

TEST_F(TBoardTest, MiddleGapFallsOneRowPerRedraw)
{
    // Column 0 from the bottom: 2, a group of three 1s, then 3 and 4 above it.
    SetField({"4", "3", "1", "1", "1", "2"});
    // Hits the middle one of the three 1s, so the group has to be found upwards and downwards.
    Click(0, Bottom - 2);
    EXPECT_EQ(board.Removed(), 3);
    // Three passes that move, one that finds nothing more, then the final redraw.
    ASSERT_EQ(canvas.Frames.size(), 5u);
    for (int pass = 0; pass < 3; ++pass) {
        // The 4 starts at Bottom - 5 and the 3 at Bottom - 4; after pass 0 they stand at Bottom -
        // 4 and Bottom - 3, and each further pass adds one row.
        EXPECT_EQ(canvas.Frames[pass][Bottom - 4 + pass][0], '4') << "pass " << pass;
        EXPECT_EQ(canvas.Frames[pass][Bottom - 3 + pass][0], '3') << "pass " << pass;
        EXPECT_EQ(canvas.Frames[pass][Bottom - 5 + pass][0], '.') << "pass " << pass;
    }
    EXPECT_EQ(board.Cell(0, Bottom), 2);
    EXPECT_EQ(board.Cell(0, Bottom - 1), 3);
    EXPECT_EQ(board.Cell(0, Bottom - 2), 4);
    EXPECT_EQ(board.Cell(0, Bottom - 3), 0);
    // A frame after each pass that moved, none after the one that found nothing.
    using TPauses = std::vector<std::pair<std::size_t, int>>;
    EXPECT_EQ(canvas.Pauses, (TPauses{{1, 16}, {2, 16}, {3, 16}}));
}

// The two 1s are columns 4 and 5, so the bricks to their right move left by two, one column per
// redraw, and the emptied columns end up at the right edge.
TEST_F(TBoardTest, TwoAdjacentEmptyColumnsCloseInTwoRedraws)
{
    SetField({"1234113412341234"});
    Click(4, Bottom);
    EXPECT_EQ(board.Columns(), 18);
    // A fall pass that moves nothing, one redraw per closure, then the final one.
    ASSERT_EQ(canvas.Frames.size(), 4u);
    EXPECT_EQ(canvas.Frames[0][Bottom], "1234..34123412345656");
    EXPECT_EQ(canvas.Frames[1][Bottom], "1234.34123412345656.");
    EXPECT_EQ(canvas.Frames[2][Bottom], "123434123412345656..");
    // The closing redraw shows the finished field once more and changes nothing.
    EXPECT_EQ(canvas.Frames[3], canvas.Frames[2]);
    // A frame after each closure, none after the fall pass that moved nothing.
    using TPauses = std::vector<std::pair<std::size_t, int>>;
    EXPECT_EQ(canvas.Pauses, (TPauses{{2, 16}, {3, 16}}));
}

TEST_F(TBoardTest, FallsThenClosingsEachWaitAFrameAfterTheirRedraw)
{
    // Removing the 1s drops the 2 by two rows and empties column 1.
    SetField({"21", "11", "11"});
    // Takes five 1s. The 2 reaches the bottom, column 1 is left empty, and the filler columns 5
    // and 6 move up beside the 2, which gives "256".
    Click(0, Bottom);
    EXPECT_EQ(board.Columns(), 19);
    // Two passes that move, one that does not, one closure, the final redraw.
    ASSERT_EQ(canvas.Frames.size(), 5u);
    EXPECT_EQ(canvas.Frames[3][Bottom].substr(0, 3), "256");
    using TPauses = std::vector<std::pair<std::size_t, int>>;
    // Frame 3 belongs to the pass that moved nothing, so no pause follows it and the next one
    // comes after frame 4.
    EXPECT_EQ(canvas.Pauses, (TPauses{{1, 16}, {2, 16}, {4, 16}}));
}

TEST_F(TBoardTest, LastBricksClearTheField)
{
    board.Fill(1);
    Click(7, 3);
    EXPECT_EQ(board.Removed(), TBoard::FieldCells);
    // All 280 bricks form one group, so the score is 279 * 279 = 77841.
    EXPECT_EQ(board.LastScore(), (TBoard::FieldCells - 1) * (TBoard::FieldCells - 1));
    EXPECT_FALSE(board.HasMoves());
    EXPECT_EQ(board.Columns(), 0);
}

TEST_F(TBoardTest, CheckerboardHasNoMove)
{
    board.Fill(2);
    FillField(board, Chequered);
    EXPECT_FALSE(board.HasMoves());
    // Setting both cells makes a pair whatever the pattern held there. It lies in the last column
    // and row, so the search for moves must reach the far corner.
    board.SetCell(19, 13, 1);
    board.SetCell(19, 12, 1);
    EXPECT_TRUE(board.HasMoves());
}

// The board is used as constructed, without a deal.
TEST_F(TBoardTest, EmptyFieldHasNoMove)
{
    EXPECT_FALSE(board.HasMoves());
}

TEST_F(TBoardTest, CycleColoursShiftsEveryBrickAndKeepsMoves)
{
    board.Fill(4);
    // A hole, to show that an empty cell stays 0 and is not turned into colour 1.
    board.SetCell(3, 3, 0);
    TBoard before = board;
    board.CycleColours();
    for (int column = 0; column < TBoard::FieldColumns; ++column)
        for (int row = 0; row < TBoard::FieldRows; ++row) {
            const int colour = before.Cell(column, row);
            // With four colours 1 becomes 2 and 4 becomes 1. Different colours stay different,
            // which is why the possible moves cannot change.
            ASSERT_EQ(board.Cell(column, row), colour == 0 ? 0 : colour % 4 + 1) << column << "," << row;
        }
    EXPECT_EQ(board.HasMoves(), before.HasMoves());
}

// The pair taken first scores 1, and both scores outlive the deal; the counters that describe the
// field start over.
TEST_F(TBoardTest, FillKeepsTheScoreAndRestartsTheField)
{
    SetField({"11"});
    Click(0, Bottom);
    board.Fill(5);
    EXPECT_EQ(board.Score(), 1);
    EXPECT_EQ(board.LastScore(), 1);
    EXPECT_EQ(board.Removed(), 0);
    EXPECT_EQ(board.Columns(), 20);
    EXPECT_EQ(board.ColourCount(), 5);
}

// The colours of the dealt field, column by column, border cells included.
std::vector<int> Dealt(TRandomSource& random, TBoard& board, unsigned seed, int colourCount)
{
    // Must be the source the board was built with, and must be seeded just before the deal, since
    // numbers drawn in between would change the field.
    random.Seed(seed);
    board.Fill(colourCount);
    std::vector<int> cells;
    // The loops run one past the last column and row to take in the border, which gives 21 * 15 =
    // 315 cells.
    for (int column = 0; column <= TBoard::FieldColumns; ++column)
        for (int row = 0; row <= TBoard::FieldRows; ++row)
            cells.push_back(board.Cell(column, row));
    return cells;
}

TEST_F(TBoardTest, FillDealsEveryColourFromTheSeededSourceAndLeavesTheBorderEmpty)
{
    const std::vector<int> field = Dealt(random, board, 77, 7);
    std::vector<int> count(8);
    for (int column = 0; column <= TBoard::FieldColumns; ++column)
        for (int row = 0; row <= TBoard::FieldRows; ++row) {
            // Undoes the order in which Dealt stored the cells: 15 entries per column, so column
            // 1, row 0 is entry 15.
            const int colour = field[static_cast<std::size_t>(column * (TBoard::FieldRows + 1) + row)];
            const bool border = column == TBoard::FieldColumns || row == TBoard::FieldRows;
            ASSERT_TRUE(border ? colour == 0 : colour >= 1 && colour <= 7) << column << "," << row;
            // Slot 0 collects the border cells; the loop below looks only at slots 1 to 7.
            ++count[static_cast<std::size_t>(colour)];
        }
    for (int colour = 1; colour <= 7; ++colour)
        EXPECT_GT(count[static_cast<std::size_t>(colour)], 0) << colour;
    EXPECT_EQ(Dealt(random, board, 77, 7), field) << "the same seed deals the same field";
    EXPECT_NE(Dealt(random, board, 78, 7), field);
}

TEST_F(TBoardTest, FillMarksEveryCellForRedraw)
{
    board.Fill(3);
    // Marks the cells as shown, so the MustRedraw values found below can come only from the second
    // Fill.
    board.RememberShown();
    board.Fill(3);
    for (int column = 0; column < TBoard::FieldColumns; ++column)
        for (int row = 0; row < TBoard::FieldRows; ++row)
            ASSERT_EQ(board.Shown(column, row), TBoard::MustRedraw);
}

TEST_F(TBoardTest, FillWithNoColoursDealsAnEmptyField)
{
    board.Fill(0);
    // A negative count has to behave like zero; the checks look at the field after this second
    // call.
    board.Fill(-3);
    EXPECT_FALSE(board.HasMoves());
    for (int column = 0; column < TBoard::FieldColumns; ++column)
        for (int row = 0; row < TBoard::FieldRows; ++row)
            ASSERT_EQ(board.Cell(column, row), 0);
}

TEST_F(TBoardTest, ClicksOnTheBorderOrPastTheFieldRemoveNothing)
{
    // With one colour everywhere, a click taken for a real cell would remove the whole field and
    // be noticed.
    board.Fill(1);
    // The field is 200 by 140 pixels, so x = 200 and y = 140 are the first pixels of the border
    // column and row; the others lie further out.
    for (auto [x, y] : {std::pair{TBoard::FieldColumns * CellSize, 5}, std::pair{5, TBoard::FieldRows * CellSize},
                        std::pair{5000, 5000}, std::pair{TBoard::FieldColumns * CellSize + 3, 9999}}) {
        ClickAt(x, y);
        EXPECT_EQ(board.LastScore(), 0) << x << "," << y;
    }
    EXPECT_EQ(board.Removed(), 0);
    EXPECT_TRUE(canvas.Frames.empty());
}

TEST_F(TBoardTest, ClickOnAnEmptyCellResetsLastScore)
{
    SetField({"11"});
    Click(0, Bottom);
    ASSERT_EQ(board.LastScore(), 1);
    // Makes sure that the click below really meets an empty cell above the bricks.
    ASSERT_EQ(board.Cell(5, 0), 0);
    Click(5, 0);
    EXPECT_EQ(board.LastScore(), 0);
    EXPECT_EQ(board.Score(), 1);
}

// Without SetGraphics there is no brick size to turn a point into a cell, so the click gives an
// animation of no steps and leaves the field whole.
TEST(TBoardWithoutPictures, ClickRemovesNothing)
{
    TRandomSource random;
    TBoard board(random);
    board.Fill(1);
    RecordingCanvas canvas(board);
    EXPECT_EQ(board.ClickAt(canvas, 5, 5).Steps(), 0u);
    EXPECT_EQ(board.Removed(), 0);
    EXPECT_EQ(board.LastScore(), 0);
}

TEST_F(TBoardTest, ClearEmptiesTheFieldAndEveryCounter)
{
    SetField({"11"});
    Click(0, Bottom);
    // Makes the shown field match the cells first, so that Clear itself has to mark them for
    // redraw.
    board.RememberShown();
    ASSERT_GT(board.Score(), 0);
    board.Clear();
    EXPECT_EQ(board.Score(), 0);
    EXPECT_EQ(board.LastScore(), 0);
    EXPECT_EQ(board.Removed(), 0);
    EXPECT_EQ(board.Columns(), 0);
    EXPECT_EQ(board.ColourCount(), 0);
    EXPECT_FALSE(board.HasMoves());
    for (int column = 0; column < TBoard::FieldColumns; ++column)
        for (int row = 0; row < TBoard::FieldRows; ++row) {
            ASSERT_EQ(board.Cell(column, row), 0);
            ASSERT_EQ(board.Shown(column, row), TBoard::MustRedraw);
        }
}

}

namespace {

TEST_F(TBoardTest, APressIsScoredAndSettledAtOnceAndItsAnimationOnlyShowsIt)
{
    SetField({"4", "3", "1", "1", "1", "2"});
    // Calls the board directly, not through ClickAt of the fixture, to look at it before the
    // animation has played.
    TAnimation animation = board.ClickAt(canvas, 5, (Bottom - 2) * CellSize + 5);
    EXPECT_EQ(board.Score(), 4);
    EXPECT_EQ(board.Cell(0, Bottom - 1), 3);
    EXPECT_EQ(board.Cell(0, Bottom - 2), 4);
    EXPECT_TRUE(canvas.Frames.empty()) << "nothing drawn before it plays";
    // Three falls, one pass that finds nothing and the closing redraw: one step for each of the
    // five frames.
    EXPECT_EQ(animation.Steps(), 5u);
    canvas.Play(std::move(animation));
    EXPECT_EQ(canvas.Frames.size(), 5u);
    EXPECT_EQ(canvas.Frames.back()[Bottom - 2][0], '4');
}

struct TPointCase {
    int X, Y;
    int Column, Row;
};

class CellUnderAPoint : public testing::TestWithParam<TPointCase> {};

// The field at (10, 20) in cells of 10 pixels; a point past the last column
// or row lands on the border, one left of or above the field on cell 0.
TEST_P(CellUnderAPoint, IsFoundByTheCellSizeFromTheFieldsCorner)
{
    TenPixelBricks bricks;
    TFieldView view;
    view.SetGraphics(nullptr, &bricks, 10, 20, 0, 0);
    // The result is empty when the view has no pictures, so it is asserted before it is read.
    const std::optional<TCell> cell = view.CellAt(GetParam().X, GetParam().Y);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->Column, GetParam().Column);
    EXPECT_EQ(cell->Row, GetParam().Row);
}

// For 209,159 the cell is (209 - 10) / 10 = 19 and (159 - 20) / 10 = 13, the last real one; x =
// 210 gives the border column 20, and 5000 is held at 20 and 14. The very small X must end on
// column 0 although subtracting the field's corner from it would leave the range of a 32-bit
// integer.
INSTANTIATE_TEST_SUITE_P(Points, CellUnderAPoint,
                         testing::Values(TPointCase{10, 20, 0, 0}, TPointCase{19, 29, 0, 0}, TPointCase{20, 30, 1, 1},
                                         TPointCase{209, 159, 19, 13}, TPointCase{210, 25, 20, 0},
                                         TPointCase{15, 160, 0, 14}, TPointCase{5000, 5000, 20, 14},
                                         TPointCase{1, 1, 0, 0}, TPointCase{-2147483647, 5, 0, 0}));

TEST(FieldView, FindsNoCellWithoutBrickPictures)
{
    TFieldView view;
    EXPECT_FALSE(view.CellAt(5, 5));
}

}
