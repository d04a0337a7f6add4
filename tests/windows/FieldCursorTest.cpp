#include "mainwindow/newMain.h"
#include "platform/SettingsKey.h"
#include "platform/WavePlayer.h"
#include "support/FieldFill.h"
#include "support/Fixtures.h"
#include "support/SkinFolder.h"
#include "support/TempFolder.h"
#include "support/TestServices.h"

#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// The keyboard's cursor on the window's backing image: plain on every brick
// a skin ships and on plain bricks of the hardest colours, and gone without a
// trace when it moves.
namespace {

constexpr int Brick = 12;
// The cursor first shows on the middle cell.
constexpr int MiddleColumn = TBoard::FieldColumns / 2;
constexpr int MiddleRow = TBoard::FieldRows / 2;

// Luminance from 0 to 255 (ITU-R BT.601 weights).
double Luminance(QRgb pixel)
{
    return 0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel);
}

QRect ToQRect(const TRect& rect)
{
    return {rect.Left, rect.Top, rect.Width(), rect.Height()};
}

// The share of the pixels of the cell's ring at the depth (0: its outermost
// pixels) whose luminance changed by 100 or more.
double PlainShare(const QImage& before, const QImage& after, const QRect& cell, int depth)
{
    const QRect ring = cell.adjusted(depth, depth, -depth, -depth);
    int plain = 0;
    int all = 0;
    for (int y = ring.top(); y <= ring.bottom(); ++y)
        for (int x = ring.left(); x <= ring.right(); ++x)
            if (x == ring.left() || x == ring.right() || y == ring.top() || y == ring.bottom()) {
                ++all;
                plain += std::abs(Luminance(after.pixel(x, y)) - Luminance(before.pixel(x, y))) >= 100;
            }
    return all == 0 ? 0 : static_cast<double>(plain) / all;
}

// Whether the two images hold the same pixels everywhere outside the rectangle.
bool SameOutside(const QImage& a, const QImage& b, const QRect& rect)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!rect.contains(x, y) && a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

// A skin of plain bricks: white, black, pure yellow and dark blue.
void PlainBricks()
{
    TSkinFolder("plain")
        .Picture("bg.bmp", Solid(300, 220, QColor(90, 90, 90)))
        .Picture("squares.bmp", SolidStrip({Qt::magenta, Qt::white, Qt::black, QColor(255, 255, 0), QColor(0, 0, 128)},
                                           Brick, Brick))
        .Picture("Grid.bmp", Solid(20 * Brick, 14 * Brick, QColor(60, 60, 60)))
        .Description("[squares]\nINVISIBLE=$FF00FF\nSQUARES=4\n[images]\nGrid=20,20\n");
}

void ShippedSkins()
{
    for (const char* skin : {"default", "night"})
        fs::copy(fs::path(BLOKKARI_SOURCE_DIR) / "skins" / skin, skin, fs::copy_options::recursive);
}

class Cursor : public testing::TestWithParam<const char*> {
protected:
    Cursor()
    {
        PlainBricks();
        ShippedSkins();
    }
    ~Cursor() override { WavePlayer::PlayAsync(nullptr); }

    TempCurrentFolder Folder;
    TTestServices Services;
};

TEST_P(Cursor, IsTwoPixelsOfPlainContrastOnEveryBrick)
{
    SettingsKey::Write("SelectedSkin", GetParam());
    TForm4 window(Services, PortableFolders(Folder.Path()));
    ASSERT_EQ(window.Skin().FSkinFolder, GetParam());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    double least = 1;
    // The first arrow shows the cursor in the middle, each next one moves it right.
    for (int colour = 1; colour <= window.Skin().FColourCount; ++colour) {
        SCOPED_TRACE("colour " + std::to_string(colour));
        FillField(window.Board(), AllOf(colour));
        window.FormPaint();
        const QImage before = window.WindowCanvas().Image().copy();
        QTest::keyClick(&window, Qt::Key_Right);
        const QImage& after = window.WindowCanvas().Image();
        const QRect cell = ToQRect(window.Board().CellRect(MiddleColumn + colour - 1, MiddleRow));
        for (const int depth : {0, 1}) {
            const double share = PlainShare(before, after, cell, depth);
            EXPECT_GE(share, 0.5) << "ring " << depth;
            least = std::min(least, share);
        }
        EXPECT_TRUE(SameOutside(before, after, cell)) << "the frame stays inside its cell";
    }
    RecordProperty("LeastPlainShare", std::to_string(least));
}

INSTANTIATE_TEST_SUITE_P(Skins, Cursor, testing::Values("default", "night", "plain"));

// The plain skin, selected before the window reads the settings.
struct TPlainSkinSelected {
    TPlainSkinSelected()
    {
        PlainBricks();
        SettingsKey::Write("SelectedSkin", "plain");
    }
};

class MovingCursor : public testing::Test {
protected:
    MovingCursor()
    {
        // No two neighbours alike, so that a click removes nothing.
        FillField(Window.Board(), [](int column, int row) { return 1 + (column + 2 * row) % 4; });
        Window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window));
        Window.FormPaint();
    }
    ~MovingCursor() override { WavePlayer::PlayAsync(nullptr); }

    TempCurrentFolder Folder;
    TPlainSkinSelected Skin;
    TTestServices Services;
    TForm4 Window{Services, PortableFolders(Folder.Path())};
};

TEST_F(MovingCursor, LeavesEveryCellItPassedAsItWas)
{
    const QImage before = Window.WindowCanvas().Image().copy();
    struct TStep {
        Qt::Key Key;
        int Column, Row;
    };
    const TStep steps[] = {{Qt::Key_Right, MiddleColumn, MiddleRow}, {Qt::Key_Right, MiddleColumn + 1, MiddleRow},
                           {Qt::Key_Down, MiddleColumn + 1, MiddleRow + 1}, {Qt::Key_Left, MiddleColumn, MiddleRow + 1},
                           {Qt::Key_Up, MiddleColumn, MiddleRow},          {Qt::Key_Home, 0, MiddleRow},
                           {Qt::Key_End, TBoard::FieldColumns - 1, MiddleRow}};
    for (const TStep& step : steps) {
        QTest::keyClick(&Window, step.Key);
        const QRect cell = ToQRect(Window.Board().CellRect(step.Column, step.Row));
        const QImage& shown = Window.WindowCanvas().Image();
        EXPECT_TRUE(SameOutside(before, shown, cell)) << "after the cursor reached " << step.Column << "," << step.Row;
        EXPECT_NE(shown.pixel(cell.topLeft()), before.pixel(cell.topLeft())) << "the cursor is on its cell";
    }
    QTest::mouseClick(&Window, Qt::LeftButton, {}, ToQRect(Window.Board().CellRect(3, 3)).center());
    EXPECT_EQ(Window.WindowCanvas().Image(), before) << "a click on a lone brick hides the cursor and changes nothing";
}


// The window keeps no picture of its own: where Qt asks for one (here all of
// it, as at a new scale), it is drawn anew from the game, the cursor's frame
// included, and the frame still goes without a trace.
TEST_F(MovingCursor, APictureDrawnAnewIsTheOneShownFrameAndAll)
{
    const QImage before = Window.WindowCanvas().Image().copy();
    QTest::keyClick(&Window, Qt::Key_Right);
    const QImage framed = Window.WindowCanvas().Image().copy();
    ASSERT_NE(framed, before);
    Window.repaint();
    EXPECT_EQ(Window.WindowCanvas().Image(), framed);
    EXPECT_EQ(Window.grab().toImage().convertToFormat(framed.format()), framed) << "a grab draws the same";
    QTest::mouseClick(&Window, Qt::LeftButton, {}, ToQRect(Window.Board().CellRect(3, 3)).center());
    EXPECT_EQ(Window.WindowCanvas().Image(), before);
}

}
