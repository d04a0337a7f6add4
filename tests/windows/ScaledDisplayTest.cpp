/*
 * Checks drawing and clicking on a scaled screen, where one skin pixel has to fill exactly 2 by 2
 * screen pixels. The fixture writes a skin with 7-pixel bricks, selects it and then opens the main
 * window. The tests compare the grabbed window with the unscaled canvas, click a cell by its
 * unscaled position, and look at the resolution of the other windows' pictures.
 */
#include "about/About.h"
#include "highscores/HiScore.h"
#include "mainwindow/newMain.h"
#include "platform/UrlLink.h"
#include "platform/SettingsKey.h"
#include "platform/WavePlayer.h"
#include "support/Fixtures.h"
#include "support/SkinFolder.h"
#include "support/TempFolder.h"
#include "support/TestServices.h"
#include "support/FieldFill.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

// Run by CTest on a screen scaled by 2 and by 1.5 (QT_SCALE_FACTOR), which
// the game rounds to a whole factor.
namespace {

constexpr int Brick = 7;
const QPoint FieldAt(30, 20);

// Bricks whose every pixel differs from its neighbours, so that a skin pixel
// drawn one screen pixel too wide or too narrow shows.
QImage PatternedBricks()
{
    QImage strip(4 * Brick, Brick, QImage::Format_RGB32);
    // Red follows the column within a brick, green the row and blue the brick's place in the
    // strip. Pixel (9, 3) is column 2 of brick 1 and becomes (60, 90, 60). The largest value is
    // 180, so no channel overflows.
    for (int x = 0; x < strip.width(); ++x)
        for (int y = 0; y < Brick; ++y)
            strip.setPixel(x, y, qRgb(30 * (x % Brick), 30 * y, 60 * (x / Brick)));
    return strip;
}

class ScaledDisplay : public testing::Test {
protected:
    ScaledDisplay()
    {
        TSkinFolder("default")
            .Picture("bg.bmp", Solid(200, 130, QColor(20, 30, 40)))
            .Picture("squares.bmp", PatternedBricks())
            .Picture("Grid.bmp", Solid(20 * Brick, 14 * Brick, Qt::darkGray))
            .Description("[squares]\nINVISIBLE=$FF00FF\nSQUARES=3\n[images]\nGrid=30,20\n");
        SettingsKey::Write("SelectedSkin", "default");
        // Built here and not as a plain member, because the skin and the setting that selects it
        // must be there first.
        Window = std::make_unique<TForm4>(Services, CurrentFolders());
        Window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    }
    ~ScaledDisplay() override { WavePlayer::PlayAsync(nullptr); }

    TempCurrentFolder Folder;
    TTestServices Services;
    std::unique_ptr<TForm4> Window;
};

TEST_F(ScaledDisplay, EverySkinPixelIsAnExactSquareOfScreenPixels)
{
    ASSERT_EQ(Window->devicePixelRatioF(), 2.0) << "a whole factor";
    const QImage screen = Window->grab().toImage();
    const QImage& skin = Window->WindowCanvas().Image();
    // Keeps the doubled coordinates below inside the grabbed image.
    ASSERT_EQ(screen.size(), skin.size() * 2);
    for (int y = FieldAt.y(); y < FieldAt.y() + 14 * Brick; ++y)
        for (int x = FieldAt.x(); x < FieldAt.x() + 20 * Brick; ++x)
            for (const QPoint offset : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)})
                ASSERT_EQ(screen.pixel(QPoint(2 * x, 2 * y) + offset), skin.pixel(x, y)) << x << "," << y;
}

TEST_F(ScaledDisplay, AClickAtACellsCentreRemovesThatCellsGroup)
{
    TBoard& board = Window->Board();
    FillField(board, Chequered);
    board.SetCell(7, 13, 3);
    board.SetCell(8, 13, 3);
    // Mouse positions are in unscaled pixels: this one is (30 + 52, 20 + 94) = (82, 114), the
    // middle of cell (7, 13).
    QTest::mouseClick(Window.get(), Qt::LeftButton, {}, FieldAt + QPoint(7 * Brick + Brick / 2, 13 * Brick + Brick / 2));
    EXPECT_EQ(board.Score(), 1);
    EXPECT_EQ(board.Cell(7, 13), 1 + (7 + 12) % 2) << "the brick above fell into the gap";
    EXPECT_EQ(board.Cell(9, 13), 1 + (9 + 13) % 2) << "the next column was not hit";
}

// The windows' own pictures in their 2x form: as many pixels as the screen has.
TEST_F(ScaledDisplay, TheWindowsOwnPicturesAreDrawnAtTheScreensScale)
{
    TForm2 about(Services, CurrentFolders());
    TForm3 highScores(Services, Folder.Path(), {});
    for (const QLabel* picture : std::initializer_list<const QLabel*>{about.Image1, highScores.ViewHighscore}) {
        EXPECT_EQ(picture->pixmap().devicePixelRatio(), 2.0) << picture->objectName().toStdString();
        EXPECT_EQ(picture->pixmap().deviceIndependentSize(), QSizeF(picture->pixmap().size()) / 2);
    }
    for (const QToolButton* button : {about.SpeedButton1, highScores.SpeedButton1, highScores.SpeedButton5}) {
        // QIcon does not enlarge a picture that is too small, so the full doubled size shows that
        // a 2x picture is there.
        const QPixmap shown = button->icon().pixmap(button->iconSize(), 2.0);
        EXPECT_EQ(shown.size(), button->iconSize() * 2) << button->objectName().toStdString();
    }
}

}
