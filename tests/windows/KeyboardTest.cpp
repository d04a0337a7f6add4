/*
 * Compares the main game played by keys with the same game played by mouse, down to the pixel. Two
 * windows start from the same prepared field in a small skin written for the test; keys go to one,
 * clicks to the other, and then boards and canvas images are compared. The first key press just
 * makes the cursor appear at column 10, row 7, so the key sequences begin with one press that does
 * not move it. A mouse click takes the cursor away again, which is why a single brick is clicked
 * before images are compared.
 */
#include "mainwindow/newMain.h"
#include "platform/SettingsKey.h"
#include "platform/WavePlayer.h"
#include "support/FieldFill.h"
#include "support/Fixtures.h"
#include "support/SkinFolder.h"
#include "support/TempFolder.h"
#include "support/TestServices.h"

#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr int Brick = 10;
const QPoint FieldAt(50, 20);
const QColor Backdrop(10, 20, 30);

// A window of 300 x 200 with the field picture at (50, 20), bricks of 10 pixels.
struct TKeyboardSkin {
    TKeyboardSkin();
};

TKeyboardSkin::TKeyboardSkin()
{
    // Sizes and positions have to agree with Brick and FieldAt: the grid is 20 by 14 bricks of 10
    // pixels, and Grid=50,20 is the point from which CellCentre counts.
    TSkinFolder("default")
        .Picture("bg.bmp", Solid(300, 200, Backdrop))
        .Picture("squares.bmp", SolidStrip({Qt::white, QColor(250, 0, 0), QColor(0, 250, 0), QColor(0, 0, 250)}, Brick, Brick))
        .Picture("Grid.bmp", Solid(200, 140, QColor(60, 60, 60)))
        .Description("[squares]\nSQUARES=3\n[images]\nGrid=50,20\n");
    SettingsKey::Write("SelectedSkin", "default");
}

// Colours 1 and 2 like a chess board, with two upright pairs of colour 3 at
// the bottom of the first and the last column: two moves, then none.
void TwoMoveField(TBoard& board)
{
    // Removing a pair drops its column by two rows. The chess colours repeat every two rows, so
    // the column still differs from its neighbour and no new pair arises.
    FillField(board, Chequered);
    for (const int column : {0, TBoard::FieldColumns - 1})
        for (const int row : {TBoard::FieldRows - 2, TBoard::FieldRows - 1})
            board.SetCell(column, row, 3);
}

QPoint CellCentre(int column, int row)
{
    return FieldAt + QPoint(column * Brick + Brick / 2, row * Brick + Brick / 2);
}

class Keyboard : public testing::Test {
protected:
    Keyboard()
    {
        for (TForm4* window : {&ByKeys, &ByMouse}) {
            TwoMoveField(window->Board());
            window->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
            // Draws the prepared cells into the canvas image that the tests read.
            window->FormPaint();
        }
    }
    ~Keyboard() override { WavePlayer::PlayAsync(nullptr); }

    void Keys(const std::vector<Qt::Key>& keys)
    {
        for (const Qt::Key key : keys)
            QTest::keyClick(&ByKeys, key);
    }

    // Once the labels' own repaints have run.
    static QImage Shown(TForm4& window)
    {
        QCoreApplication::sendPostedEvents();
        return window.WindowCanvas().Image();
    }

    // The order counts: the folder must exist before the skin is written, and the skin and its
    // setting before the windows are built.
    TempCurrentFolder Folder;
    TKeyboardSkin Skin;
    TTestServices Services;
    TForm4 ByKeys{Services, PortableFolders(Folder.Path())};
    TForm4 ByMouse{Services, PortableFolders(Folder.Path())};
};

TEST_F(Keyboard, AGamePlayedByKeysEndsWithTheFieldAndScoreOfTheSameClicks)
{
    // The first Home shows the cursor at (10, 7), the second takes it to column 0, and six steps
    // down reach row 13. End then goes to column 19 of the same row, where the second pair lies.
    Keys({Qt::Key_Home, Qt::Key_Home});
    Keys(std::vector<Qt::Key>(6, Qt::Key_Down));
    Keys({Qt::Key_Return, Qt::Key_End, Qt::Key_Enter});
    for (const QPoint cell : {CellCentre(0, 13), CellCentre(19, 13)})
        QTest::mouseClick(&ByMouse, Qt::LeftButton, {}, cell);
    EXPECT_EQ(ByKeys.Board().Score(), 2);
    EXPECT_EQ(ByKeys.Board().Score(), ByMouse.Board().Score());
    for (int column = 0; column < TBoard::FieldColumns; ++column)
        for (int row = 0; row < TBoard::FieldRows; ++row)
            ASSERT_EQ(ByKeys.Board().Cell(column, row), ByMouse.Board().Cell(column, row)) << column << "," << row;
    EXPECT_FALSE(ByKeys.Board().HasMoves()) << "the game is over";
    QTest::mouseClick(&ByKeys, Qt::LeftButton, {}, CellCentre(5, 5));
    EXPECT_EQ(Shown(ByKeys), Shown(ByMouse)) << "the cursor went with the mouse, leaving no pixel";
}

TEST_F(Keyboard, TheCursorIsAFrameThatLeavesNoPixelBehind)
{
    const QImage before = Shown(ByKeys);
    Keys({Qt::Key_Right});
    // The top left pixel of cell (10, 7) belongs to the frame; the pixel two further in must keep
    // its brick colour.
    const QPoint corner = FieldAt + QPoint(10 * Brick, 7 * Brick);
    EXPECT_NE(Shown(ByKeys).pixel(corner), before.pixel(corner)) << "it appears in the middle";
    EXPECT_EQ(Shown(ByKeys).pixel(corner + QPoint(2, 2)), before.pixel(corner + QPoint(2, 2)));
    // Right goes to column 11, Down and Up cancel out, and Home and End run to columns 0 and 19,
    // still in row 7.
    Keys({Qt::Key_Right, Qt::Key_Down, Qt::Key_Up, Qt::Key_Home, Qt::Key_End, Qt::Key_Space, Qt::Key_Space,
          Qt::Key_Space});
    const QPoint lastColumn = FieldAt + QPoint(19 * Brick, 7 * Brick);
    EXPECT_NE(Shown(ByKeys).pixel(lastColumn), before.pixel(lastColumn)) << "End: the last column";
    QTest::mouseClick(&ByKeys, Qt::LeftButton, {}, CellCentre(4, 4));
    // The field alone: the first press also shows the score.
    const QRect field(FieldAt, QSize(TBoard::FieldColumns * Brick, TBoard::FieldRows * Brick));
    EXPECT_EQ(Shown(ByKeys).copy(field), before.copy(field)) << "three cycles bring the colours back; the cursor left nothing";
}

TEST_F(Keyboard, ArrowsStayInsideTheField)
{
    Keys({Qt::Key_Up});
    // More steps than the field has rows. A cursor that wrapped round would miss the pair further
    // down: 20 steps from row 0 would end at row 6, not 13.
    Keys(std::vector<Qt::Key>(20, Qt::Key_Up));
    Keys(std::vector<Qt::Key>(30, Qt::Key_Left));
    Keys({Qt::Key_Return});
    EXPECT_EQ(ByKeys.Board().Score(), 0) << "(0, 0) holds a single brick";
    Keys(std::vector<Qt::Key>(20, Qt::Key_Down));
    Keys({Qt::Key_Return});
    EXPECT_EQ(ByKeys.Board().Score(), 1) << "the pair at the bottom of the first column";
}

}
