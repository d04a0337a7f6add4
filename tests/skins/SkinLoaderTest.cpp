/*
 * Writes small skins into a temporary game folder, loads them into a real main window and checks
 * the state, the painted pixels, the stored setting and the sound that result. A test writes its
 * folders first, then calls Open, which selects a skin and builds the window, and after that loads
 * further skins by name. Backdrops, bricks and buttons are plain colours of known size, so a
 * single pixel tells which picture was drawn where. Much of the checking concerns what a second
 * load must replace, what it must keep, and that a failed or refused load changes nothing.
 */
#include "mainwindow/newMain.h"
#include "platform/SettingsKey.h"
#include "platform/WavePlayer.h"
#include "support/Fixtures.h"
#include "support/Raised.h"
#include "support/SkinFolder.h"
#include "support/TempFolder.h"
#include "support/TestServices.h"
#include "support/FieldFill.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPalette>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Bricks are 2 by 2 pixels, so the 40 by 28 field picture of the skin "first" holds 20 columns and
// 14 rows.
constexpr int Brick = 2;
const QColor Backdrop(10, 20, 30);
const QColor OtherBackdrop(200, 100, 50);
const QColor Magenta(255, 0, 255);
// The colour that is cut out of pictures when no INVISIBLE entry comes before them.
const QColor ButtonFace(192, 192, 192);
// Indexed by the value of a board cell, so the colour expected on screen is
// BrickColours[Cell(column, row)]. Index 0 is the extra brick that comes before the counted
// colours.
const std::vector<QColor> BrickColours = {Qt::white, QColor(250, 0, 0), QColor(0, 250, 0), QColor(0, 0, 250),
                                         QColor(250, 250, 0), QColor(0, 250, 250)};

// Takes one brick more than the colour count: Bricks(3) is four pieces side by side, 8 by 2
// pixels. The count may be 5 at most, since BrickColours has six entries.
QImage Bricks(int colourCount)
{
    return SolidStrip({BrickColours.begin(), BrickColours.begin() + colourCount + 1}, Brick, Brick);
}

// Binary mode keeps the bytes as they are on disk. A file that can't be opened gives an empty
// string.
std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

QRgb Rgb(const QColor& colour)
{
    // Drops the alpha byte, as Shown does, so that the two results can be compared directly.
    return colour.rgb() & 0xFFFFFF;
}

// Holds the game folder, the services and the window for one test. FWindow is null until Open has
// succeeded, and Shown, ExpectLoadFails, ScoreOnce and LeaveNoMove all go through it, so they must
// come after Open.
class SkinLoader : public testing::Test {
protected:
    // A skin folder in the game's folder.
    TSkinFolder Skin(const std::string& name) const { return TSkinFolder(FGame.Path(), name); }
    fs::path At(const std::string& name) const { return FGame.Path() / name; }

    // The smallest complete skin: a background and bricks of the colour count.
    TSkinFolder PlainSkin(const std::string& name, int colourCount, const std::string& moreDescription = {},
                          const QColor& backdrop = Backdrop) const
    {
        TSkinFolder folder = Skin(name);
        // The extra text comes right after the SQUARES entry and is still in its section. It can
        // therefore start with entries such as "OFFSET=12,8" before opening a section of its own,
        // but a BASE or INVISIBLE given there comes too late for the bricks.
        folder.Picture("bg.bmp", Solid(100, 80, backdrop))
            .Picture("squares.bmp", Bricks(colourCount))
            .Description("[squares]\nSQUARES=" + std::to_string(colourCount) + "\n" + moreDescription);
        return folder;
    }

    void SetUp() override
    {
        // The skin that Open takes by default. With no OFFSET, cell (0, 0) is drawn at the field
        // picture's corner, (10, 20). The 8 by 6 About picture is cut into two halves, so the
        // button covers x 60 to 63 and y 4 to 9, which is why tests probe (62, 6).
        PlainSkin("first", 3, "[images]\nABOUT=60,4\nGRID=10,20\n").Picture("about.bmp", Solid(8, 6, Magenta))
            .Picture("GRID.bmp", Solid(40, 28, Qt::black));
    }
    void TearDown() override
    {
        // Runs before the members are destroyed, so a sound still playing is stopped while the
        // window that loaded it exists.
        WavePlayer::PlayAsync(nullptr);
    }

    // The main window, which loads the selected skin while it is built.
    TForm4& Open(const std::string& skin = "first")
    {
        SettingsKey::Write("SelectedSkin", skin);
        // If the constructor throws, the assignment does not happen and FWindow stays null. Tests
        // of a start that fails rely on the exception passing through here.
        FWindow = std::make_unique<TForm4>(FServices, PortableFolders(FGame.Path()));
        return *FWindow;
    }

    QRgb Shown(int x, int y)
    {
        // Paints first, so the pixel reflects the latest load or click and not an earlier picture.
        FWindow->FormPaint();
        return FWindow->WindowCanvas().Image().pixel(x, y) & 0xFFFFFF;
    }

    void ExpectLoadFails(const std::string& skin, const std::string& message)
    {
        EXPECT_EQ(RaisedMessage([&] { FWindow->LoadSkin(skin, false); }), message) << skin;
    }

    // Scores one group so that the game has points.
    void ScoreOnce()
    {
        TBoard& board = FWindow->Board();
        // Looks for two equal cells side by side and clicks the left one. Both loops also test the
        // score, so the search stops at the first click that gives points. The bound column + 1
        // keeps the right neighbour inside the field.
        for (int column = 0; column + 1 < TBoard::FieldColumns && board.Score() == 0; ++column)
            for (int row = 0; row < TBoard::FieldRows && board.Score() == 0; ++row)
                if (board.Cell(column, row) == board.Cell(column + 1, row))
                    board.ClickAt(FWindow->WindowCanvas(), FWindow->Skin().FBoardLeft + column * Brick + 1,
                                  FWindow->Skin().FBoardTop + row * Brick + 1);
        ASSERT_GT(board.Score(), 0);
    }

    // Alternating colours: bricks are left, and no move.
    void LeaveNoMove()
    {
        // Overwrites the field but not the score. Call it after ScoreOnce, which needs a pair of
        // equal neighbours to click.
        FillField(FWindow->Board(), Chequered);
        ASSERT_FALSE(FWindow->Board().HasMoves());
    }

    // Members are destroyed in reverse order: the window goes first, then the services it was
    // given, then the folder. Keep the declarations in this order.
    TempFolder FGame;
    TTestServices FServices;
    std::unique_ptr<TForm4> FWindow;
};

TEST_F(SkinLoader, TheWindowTakesTheSizeOfBgBmp)
{
    TForm4& window = Open();
    EXPECT_EQ(window.size(), QSize(100, 80));
    // The second bg.bmp replaces the one PlainSkin wrote.
    PlainSkin("wide", 3).Picture("bg.bmp", Solid(130, 45, OtherBackdrop));
    window.LoadSkin("wide", false);
    EXPECT_EQ(window.size(), QSize(130, 45));
    EXPECT_EQ(window.WindowCanvas().Image().size(), QSize(130, 45));
    // The last pixel of a 130 by 45 picture, so the new backdrop must reach the far corner.
    EXPECT_EQ(Shown(129, 44), Rgb(OtherBackdrop));
}

TEST_F(SkinLoader, TheInitialLoadSetsTheColourCountDrawsTheFieldAndRecordsTheSkin)
{
    TForm4& window = Open();
    EXPECT_EQ(window.Skin().FSkinFolder, "first");
    EXPECT_EQ(window.Skin().FColourCount, 3);
    EXPECT_EQ(window.Board().ColourCount(), 3);
    EXPECT_EQ(SettingsKey::Read("SelectedSkin"), "first");
    const int colour = window.Board().Cell(0, 0);
    EXPECT_EQ(Shown(10, 20), Rgb(BrickColours[static_cast<std::size_t>(colour)]));
    // One pixel up and left of the field picture, where nothing but the backdrop is drawn.
    EXPECT_EQ(Shown(9, 19), Rgb(Backdrop));
}

// One bad download must not lock the player out: the error is shown, then
// the default skin is loaded and stored.
TEST_F(SkinLoader, AnInitialSkinThatFailsIsShownAndTheDefaultSkinTakesItsPlace)
{
    // Has a background but no SQUARES entry. The first load can't do without one, as there are no
    // earlier bricks to keep.
    Skin("bare").Picture("bg.bmp", Solid(10, 10, Backdrop)).Description("[images]\n");
    PlainSkin("default", 4);
    TForm4& window = Open("bare");
    ASSERT_EQ(FServices.Messages.size(), 1u);
    EXPECT_NE(FServices.Messages[0].find("\"bare\""), std::string::npos) << FServices.Messages[0];
    EXPECT_NE(FServices.Messages[0].find("SQUARES"), std::string::npos) << FServices.Messages[0];
    EXPECT_EQ(window.Skin().FSkinFolder, "default");
    EXPECT_EQ(window.Skin().FColourCount, 4);
    EXPECT_EQ(SettingsKey::Read("SelectedSkin"), "default");
}

TEST_F(SkinLoader, AStartWithoutTheSkinFolderSaysItIsMissing)
{
    // The default skin is itself the one that fails, so there is nothing to fall back on and the
    // exception leaves the constructor.
    EXPECT_EQ(RaisedMessage([&] { Open("default"); }), "The skin folder \"default\" is missing");
}

TEST_F(SkinLoader, AStartWithASkinFolderWithoutDescriptionFileSaysSo)
{
    fs::create_directory(At("default"));
    WriteBitmap(At("default/bg.bmp"), Solid(10, 10, Backdrop));
    EXPECT_EQ(RaisedMessage([&] { Open("default"); }), "The skin folder \"default\" has no blokkari.ini");
}

TEST_F(SkinLoader, ALaterSkinWithoutSquaresKeepsTheColourCountAndBricks)
{
    TForm4& window = Open();
    // The address is kept so that the check below proves the same brick list stayed in use, not an
    // equal one loaded again.
    const IImageList* bricks = &*window.Skin().FBrickImages;
    Skin("nobricks").Picture("bg.bmp", Solid(100, 80, OtherBackdrop)).Description("[images]\nGRID=10,20\n")
        .Picture("grid.bmp", Solid(40, 28, Qt::black));
    window.LoadSkin("nobricks", false);
    EXPECT_EQ(window.Skin().FSkinFolder, "nobricks");
    EXPECT_EQ(window.Skin().FColourCount, 3);
    EXPECT_EQ(&*window.Skin().FBrickImages, bricks);
    EXPECT_EQ(Shown(10, 20), Rgb(BrickColours[window.Board().Cell(0, 0)]));
}

// Squares is the text under the [squares] heading. SeeThrough must end up with alpha 0 in the
// brick list and Kept with alpha 255.
struct TTransparencyCase {
    const char* Squares;
    QColor SeeThrough;
    QColor Kept;
};

class SquaresTransparency : public SkinLoader, public testing::WithParamInterface<TTransparencyCase> {};

// Only an INVISIBLE before SQUARES cuts the bricks; later it is too late.
TEST_P(SquaresTransparency, IsTheInvisibleInForceAtTheSquaresEntry)
{
    QImage strip = Bricks(3);
    // Marks the top row of the brick at index 1: its left pixel is magenta, its right one button
    // face. One load then shows which of the two colours was cut out.
    strip.setPixel(Brick, 0, Magenta.rgb());
    strip.setPixel(Brick + 1, 0, ButtonFace.rgb());
    Skin("cut").Picture("bg.bmp", Solid(10, 10, Backdrop)).Picture("squares.bmp", strip)
        .Description(std::string("[squares]\n") + GetParam().Squares);
    TForm4& window = Open("cut");
    const ImageList& bricks = *window.Skin().FBrickImages;
    const auto alphaAt = [&](const QColor& colour) {
        // Masked(1) has its own coordinates, so strip pixels 2 and 3 are read here as 0 and 1.
        return qAlpha(bricks.Masked(1).pixel(colour == Magenta ? 0 : 1, 0));
    };
    EXPECT_EQ(alphaAt(GetParam().SeeThrough), 0);
    EXPECT_EQ(alphaAt(GetParam().Kept), 255);
}

// In the first case INVISIBLE comes after SQUARES, so button face is cut and magenta stays. The
// other two give the same colour in hex and in decimal: 16711935 is 0xFF00FF.
INSTANTIATE_TEST_SUITE_P(Quirks, SquaresTransparency,
                         testing::Values(TTransparencyCase{"SQUARES=3\nINVISIBLE=$FF00FF\n", ButtonFace, Magenta},
                                         TTransparencyCase{"INVISIBLE=$FF00FF\nSQUARES=3\n", Magenta, ButtonFace},
                                         TTransparencyCase{"INVISIBLE=16711935\nSQUARES=3\n", Magenta, ButtonFace}));

TEST_F(SkinLoader, GridlinesIsTheFieldPictureLoadedFromGridlinesBmp)
{
    // The offset counts from the field picture's corner: 10 + 12 = 22 and 20 + 8 = 28. The blank
    // after the comma must not spoil the second number.
    PlainSkin("lines", 3, "OFFSET=12, 8\n[images]\nGridlines=10,20\n").Picture("Gridlines.bmp", Solid(80, 60, Qt::black));
    TForm4& window = Open("lines");
    ASSERT_NE(window.Skin().FGridImage, nullptr);
    EXPECT_EQ(window.Skin().FGridImage->Name, "Gridlines.bmp");
    // FGridImage points at the entry in FExtraImages and owns no picture of its own.
    EXPECT_EQ(window.Skin().FGridImage, window.Skin().FExtraImages[0].get());
    EXPECT_EQ(window.Skin().FGridBitmap->Width(), 80);
    EXPECT_EQ(window.Skin().FBoardLeft, 22);
    EXPECT_EQ(window.Skin().FBoardTop, 28);
    EXPECT_EQ(Shown(22, 28), Rgb(BrickColours[window.Board().Cell(0, 0)]));
    // One pixel outside the bricks but still on the black field picture.
    EXPECT_EQ(Shown(21, 27), Rgb(Qt::black));
}

TEST_F(SkinLoader, ASkinWithoutOffsetPutsTheFieldAtTheFieldPictureAfterOneWithAnOffset)
{
    PlainSkin("offset", 3, "OFFSET=12,8\n[images]\nGRID=10,20\n").Picture("grid.bmp", Solid(80, 60, Qt::black));
    PlainSkin("flush", 3, "[images]\nGRID=10,20\n").Picture("grid.bmp", Solid(80, 60, Qt::black));
    // The skin with the offset must be loaded first. An offset carried over would put the board at
    // (22, 28) instead of (10, 20).
    TForm4& window = Open("offset");
    window.LoadSkin("flush", false);
    EXPECT_EQ(window.Skin().FBoardLeft, 10);
    EXPECT_EQ(window.Skin().FBoardTop, 20);
    EXPECT_EQ(Shown(10, 20), Rgb(BrickColours[window.Board().Cell(0, 0)]));
}

TEST_F(SkinLoader, ASkinWithoutAFieldPictureHasNoFieldArea)
{
    PlainSkin("nofield", 3, "OFFSET=4,5\n");
    TForm4& window = Open("nofield");
    EXPECT_EQ(window.Skin().FGridImage, nullptr);
    EXPECT_EQ(window.Skin().FGridBitmap, nullptr);
    // With no field picture to add, the offset alone gives the position.
    EXPECT_EQ(window.Skin().FBoardLeft, 4);
    EXPECT_EQ(window.Skin().FBoardTop, 5);
}

TEST_F(SkinLoader, ButtonsAreCutInTwoAndPlacedWhereTheirEntrySays)
{
    // Two pieces of 4 by 6 make an 8 by 6 picture. The button is one piece wide, so at (60, 4) its
    // rectangle ends at 64 and 10, and these ends are exclusive: x 64 shows the backdrop again.
    QImage about = SolidStrip({QColor(1, 2, 3), QColor(4, 5, 6)}, 4, 6);
    PlainSkin("buttons", 3, "[images]\nABOUT=60,4\nCLOSE=70,4\n").Picture("about.bmp", about)
        .Picture("Close.BMP", about);
    TForm4& window = Open("buttons");
    EXPECT_EQ(window.Skin().FAboutButton.Rect, (TRect{60, 4, 64, 10}));
    EXPECT_EQ(window.Skin().FCloseButton.Rect, (TRect{70, 4, 74, 10}));
    EXPECT_EQ(window.Skin().FAboutButton.Images->Count(), 2);
    EXPECT_TRUE(window.Skin().FAboutButton.Name.empty());
    // The first half of the picture is the one shown when the button is left alone.
    EXPECT_EQ(Shown(61, 5), Rgb(QColor(1, 2, 3)));
    EXPECT_EQ(Shown(64, 5), Rgb(Backdrop));
    EXPECT_EQ(window.Skin().FMinimizeButton.Images, nullptr);
}

TEST_F(SkinLoader, AfterASkinWithAboutOneWithoutHasNoAboutButton)
{
    TForm4& window = Open();
    // Proves that the button was there, so that its absence after the second load means something.
    ASSERT_TRUE(window.Skin().FAboutButton.Hit(62, 6));
    PlainSkin("noabout", 3);
    window.LoadSkin("noabout", false);
    EXPECT_EQ(window.Skin().FAboutButton.Images, nullptr);
    EXPECT_FALSE(window.Skin().FAboutButton.Hit(62, 6));
    EXPECT_EQ(Shown(62, 6), Rgb(Backdrop));
}

TEST_F(SkinLoader, DecorativePicturesAreDrawnInEntryOrderSeeThroughWhereTransparent)
{
    QImage star = Solid(6, 6, QColor(0, 0, 200));
    star.setPixel(0, 0, Magenta.rgb());
    // INVISIBLE applies to the entries after it, so Star is cut with button face and Moon with
    // magenta. Star covers x 30 to 35 and Moon x 33 to 38, which makes Moon's corner pixel fall on
    // Star.
    PlainSkin("deco", 3, "[images]\nStar=30,30\nINVISIBLE=$FF00FF\nMoon=33,30\n")
        .Picture("Star.bmp", star).Picture("Moon.bmp", star);
    TForm4& window = Open("deco");
    EXPECT_EQ(window.Skin().FExtraImageCount, 2);
    EXPECT_EQ(window.Skin().FExtraImages[1]->Name, "Moon.bmp");
    EXPECT_EQ(window.Skin().FExtraImages[1]->Transparent, static_cast<TColor>(0xFF00FF));
    EXPECT_EQ(window.Skin().FExtraImages[0]->Rect, (TRect{30, 30, 36, 36}));
    // Star keeps its magenta corner (cut with button face); Moon's corner shows Star below it.
    EXPECT_EQ(Shown(30, 30), Rgb(Magenta));
    EXPECT_EQ(Shown(33, 30), Rgb(QColor(0, 0, 200)));
    EXPECT_EQ(Shown(34, 31), Rgb(QColor(0, 0, 200)));
}

TEST_F(SkinLoader, PicturesPastTheThirtiethAreIgnored)
{
    std::string images = "[images]\n";
    TSkinFolder folder = Skin("many");
    // P0 to P29 fill the thirty places exactly.
    for (int index = 0; index < 30; ++index) {
        images += "P" + std::to_string(index) + "=" + std::to_string(index) + ",0\n";
        folder.Picture("P" + std::to_string(index) + ".bmp", Solid(2, 2, Qt::black));
    }
    // Neither entry may be acted on. Missing has no file, so trying to load it would fail the
    // whole load, and GRID would set the field picture.
    images += "Missing=0,0\nGRID=0,0\n";
    PlainSkin("many", 3, images);
    TForm4& window = Open("many");
    EXPECT_EQ(window.Skin().FExtraImageCount, 30);
    EXPECT_EQ(window.Skin().FExtraImages[29]->Name, "P29.bmp");
    EXPECT_EQ(window.Skin().FGridImage, nullptr);
}

TEST_F(SkinLoader, ScoreFontIsTriedBeforeScore)
{
    // Asks the system for a family that is really installed; the test can't work on a machine
    // without fonts.
    const QString installed = QFontDatabase::families().value(0);
    ASSERT_FALSE(installed.isEmpty());
    // SCOREFONT also begins with SCORE. Read as the SCORE rectangle, its list of faces would fail
    // as numbers. The first face is not installed, so the second one, in quotes, must be taken.
    PlainSkin("fields", 3, "[entryfields]\nSCOREFONT=NoSuchFace,\"" + installed.toStdString()
                                      + "\"\nSCORESIZE=14\nSCORECOLOR=$0000FF\nSCORE=5,6,100,20\n");
    TForm4& window = Open("fields");
    EXPECT_EQ(window.Score->geometry(), QRect(5, 6, 100, 20));
    EXPECT_EQ(window.Score->font().family(), installed);
    EXPECT_EQ(window.Score->font().pointSize(), 14);
    // Skin colours have red in the lowest byte, so $0000FF is red.
    EXPECT_EQ(window.Score->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // The SCORE entries must leave the Level label alone, so it still has its starting place, face
    // and size.
    EXPECT_EQ(window.Level->geometry(), QRect(8, 32, 97, 13));
    EXPECT_EQ(window.Level->font().family(), "NonExistingFont");
    EXPECT_EQ(window.Level->font().pointSize(), 8);
}

TEST_F(SkinLoader, BothFieldsStartFromTheStartingFontAtEveryLoadAndKeepTheirPlaces)
{
    // FONT, SIZE and COLOR reach both labels, and LEVELSIZE then changes Level alone: Score ends
    // at 11 and Level at 9.
    PlainSkin("both", 3, "[entryfields]\nFONT=NoSuchFace\nSIZE=11\nCOLOR=$00FF00\nLEVELSIZE=9\n"
                                 "LEVEL=1,2,30,40\n");
    TForm4& window = Open("both");
    EXPECT_EQ(window.Level->geometry(), QRect(1, 2, 30, 40));
    EXPECT_EQ(window.Level->font().pointSize(), 9);
    EXPECT_EQ(window.Score->font().pointSize(), 11);
    EXPECT_EQ(window.Score->font().family(), "NonExistingFont");
    EXPECT_EQ(window.Level->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    PlainSkin("plain", 3);
    window.LoadSkin("plain", false);
    // The second skin has no entries for the labels. The font and colour go back to their starting
    // values, while the rectangle set by the skin before it stays.
    EXPECT_EQ(window.Level->geometry(), QRect(1, 2, 30, 40));
    EXPECT_EQ(window.Level->font().pointSize(), 8);
    EXPECT_EQ(window.Level->palette().color(QPalette::WindowText), QColor(0, 0, 0));
}

// Value is the text after FONT=, and Face is the family both labels must report. Quirk is used
// only in the failure message.
struct TFaceCase {
    const char* Quirk;
    const char* Value;
    const char* Face;
};

class FontFace : public SkinLoader, public testing::WithParamInterface<TFaceCase> {};

TEST_P(FontFace, IsTheWholeValueWhenItNamesAFaceElseTheFirstInstalledOfTheList)
{
    PlainSkin("faces", 3, std::string("[entryfields]\nFONT=") + GetParam().Value + "\n");
    TForm4& window = Open("faces");
    EXPECT_EQ(window.Score->font().family().toStdString(), GetParam().Face) << GetParam().Quirk;
    EXPECT_EQ(window.Level->font().family().toStdString(), GetParam().Face) << GetParam().Quirk;
}

// These cases need the DejaVu fonts installed. In the list, NoSuchFace is skipped and the next
// face ends the search; when no face is found, the labels keep the starting font.
INSTANTIATE_TEST_SUITE_P(
    Values, FontFace,
    testing::Values(TFaceCase{"one face with a blank", "DejaVu Sans", "DejaVu Sans"},
                    TFaceCase{"the same in quotes", "\"DejaVu Sans Mono\"", "DejaVu Sans Mono"},
                    TFaceCase{"a list", "NoSuchFace,\"DejaVu Sans Mono\",DejaVu", "DejaVu Sans Mono"},
                    TFaceCase{"a list of faces none installed", "No Such,Face", "NonExistingFont"}));

// Text sits at the top left of the label's rectangle, however tall it is.
TEST_F(SkinLoader, TheScoreAndLevelTextSitsAtTheTopLeftOfItsPlace)
{
    PlainSkin("tall", 3, "[entryfields]\nFONT=DejaVu Sans\nSIZE=-12\nCOLOR=$FFFFFF\n"
                         "SCORE=10,0,80,60\nLEVEL=10,0,80,60\n");
    TForm4& window = Open("tall");
    window.Level->setText("88");
    // Fills the label with black behind white text, so a light pixel can only belong to the
    // digits.
    QPalette palette = window.Level->palette();
    palette.setColor(QPalette::Window, Qt::black);
    window.Level->setPalette(palette);
    window.Level->setAutoFillBackground(true);
    // Grabs the label by itself, so the coordinates below count from its own corner and not from
    // the window's.
    const QImage shown = window.Level->grab().toImage();
    // The bounds start out inverted. If no light pixel is found, bottom stays at -1, which the
    // assertion after the loops catches.
    int top = shown.height(), bottom = -1, left = shown.width();
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (qGray(shown.pixel(x, y)) > 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
            }
    ASSERT_GE(bottom, 0) << "the text was drawn";
    EXPECT_LE(top, 4);
    // Text centred in a height of 60 would lie around y 30, well below this limit.
    EXPECT_LE(bottom, 14) << "not centred in the 60 pixels";
    EXPECT_LE(left, 2);
}

TEST_F(SkinLoader, DigitPicturesHideTheLabelsUntilASkinWithoutThem)
{
    // The picture is cut into ten digits, so 30 pixels give a width of 3. BITMAP names the colour
    // to cut, and as the picture is magenta throughout, its pixels become transparent.
    PlainSkin("digits", 3, "[entryfields]\nBITMAP=$FF00FF\n").Picture("numbers.bmp", Solid(30, 7, Magenta));
    TForm4& window = Open("digits");
    ASSERT_NE(window.Skin().FDigitImages, nullptr);
    EXPECT_EQ(window.Skin().FDigitImages->Count(), 10);
    EXPECT_EQ(window.Skin().FDigitImages->Width(), 3);
    EXPECT_EQ(qAlpha(window.Skin().FDigitImages->Masked(0).pixel(0, 0)), 0);
    EXPECT_TRUE(window.Score->isHidden());
    EXPECT_TRUE(window.Level->isHidden());
    PlainSkin("text", 3);
    window.LoadSkin("text", false);
    EXPECT_EQ(window.Skin().FDigitImages, nullptr);
    EXPECT_FALSE(window.Score->isHidden());
    EXPECT_FALSE(window.Level->isHidden());
}

TEST_F(SkinLoader, SoundsHoldTheWholeWaveFileAndAnEmptyOrMissingOneIsNone)
{
    // Covers an empty name, a file that is there, a missing file and a name in another letter
    // case. GAMEOVER has no entry. A sound that can't be found is left null and does not stop the
    // load.
    PlainSkin("sounds", 3, "[audio]\nREMOVE=\nLEVEL=level.wav\nCYCLE=nowhere.wav\nQUITGAME=Bye.WAV\n")
        .Sound("level.wav").Sound("bye.wav");
    TForm4& window = Open("sounds");
    EXPECT_EQ(window.Skin().FRemoveSound, nullptr);
    EXPECT_EQ(window.Skin().FCycleSound, nullptr);
    EXPECT_EQ(window.Skin().FGameOverSound, nullptr);
    ASSERT_NE(window.Skin().FNextLevelSound, nullptr);
    const std::string level = Contents(At("sounds/level.wav"));
    EXPECT_EQ(std::string(window.Skin().FNextLevelSound->Image().begin(), window.Skin().FNextLevelSound->Image().end()),
              level);
    ASSERT_NE(window.Skin().FQuitSound, nullptr);
    EXPECT_TRUE(window.Skin().FQuitSound->Decoded());
}

TEST_F(SkinLoader, WithBaseDefaultASkinOfOnlyItsDescriptionAndSquaresShowsTheRestOfDefault)
{
    PlainSkin("default", 5, "[images]\nABOUT=60,4\n[audio]\nREMOVE=pop.wav\nSTARTGAME=start.wav\n")
        .Picture("about.bmp", Solid(8, 6, Magenta)).Sound("pop.wav").Sound("start.wav", 2000);
    // The folder has no bg.bmp, about.bmp or sounds, so these files come from default. The entries
    // are not inherited: "mine" names ABOUT itself and puts it at (50, 50), not at default's (60,
    // 4).
    Skin("mine").Picture("squares.bmp", Bricks(4))
        .Description("[squares]\nBASE=default\nSQUARES=4\n[images]\nABOUT=50,50\n[audio]\nREMOVE=pop.wav\nSTARTGAME=start.wav\n");
    TForm4& window = Open("mine");
    EXPECT_EQ(window.Skin().FBaseSkinFolder, "default");
    EXPECT_EQ(window.size(), QSize(100, 80));
    EXPECT_EQ(Shown(90, 70), Rgb(Backdrop));
    EXPECT_EQ(Shown(51, 51), Rgb(Magenta));
    EXPECT_EQ(window.Skin().FColourCount, 4);
    // Four colours and the extra brick, so the strip came from "mine"; default's would give six.
    EXPECT_EQ(window.Skin().FBrickImages->Count(), 5);
    ASSERT_NE(window.Skin().FRemoveSound, nullptr);
    EXPECT_EQ(window.Skin().FRemoveSound->Image().size(), fs::file_size(At("default/pop.wav")));
    // The start sound, also taken from default, was started while the window was built.
    EXPECT_TRUE(WavePlayer::IsPlaying());
}

TEST_F(SkinLoader, ABaseAfterSquaresDoesNotLendTheBricks)
{
    PlainSkin("default", 5);
    // When SQUARES is read no base is known yet, so squares.bmp is looked for in "late" alone.
    Skin("late").Description("[squares]\nSQUARES=4\nBASE=default\n");
    Open();
    // The message joins folder and file with a backslash whatever the platform.
    ExpectLoadFails("late", "Cannot open file late\\squares.bmp");
}

TEST_F(SkinLoader, FilesThatDifferOnlyInCaseAreFound)
{
    Skin("Cased").Picture("BG.BMP", Solid(20, 10, OtherBackdrop)).Picture("Squares.Bmp", Bricks(3))
        .Description("[Squares]\nsquares=3\n[IMAGES]\nstar=1,1\n").Picture("STAR.bmp", Solid(2, 2, Qt::black));
    TForm4& window = Open();
    // The folder name is matched without regard to case as well: "cased" finds "Cased".
    window.LoadSkin("cased", false);
    EXPECT_EQ(window.size(), QSize(20, 10));
    // The name keeps the spelling of the entry, not that of the file STAR.bmp.
    EXPECT_EQ(window.Skin().FExtraImages[0]->Name, "star.bmp");
}

TEST_F(SkinLoader, TheStartSoundPlaysAtEveryLoadThatIsNotRefused)
{
    PlainSkin("start", 3, "[audio]\nSTARTGAME=start.wav\n").Sound("start.wav", 3000);
    Open("start");
    EXPECT_TRUE(WavePlayer::IsPlaying());
    // Silences the first start sound, so that the last check can only see the one from the second
    // load.
    WavePlayer::PlayAsync(nullptr);
    // Goes by way of another skin, because loading "start" again directly would do nothing.
    FWindow->LoadSkin("first", false);
    FWindow->LoadSkin("start", false);
    EXPECT_TRUE(WavePlayer::IsPlaying());
}

// Read from the skin's folder like every sound: found in any letter case, it
// cuts off the sound playing; one that does not decode leaves that sound on.
TEST_F(SkinLoader, TheStartSoundInAnyCaseCutsOffTheSoundPlayingAndABrokenOneLeavesIt)
{
    PlainSkin("start", 3, "[audio]\nSTARTGAME=start.wav\n").Sound("Start.WAV", 100);
    PlainSkin("broken", 3, "[audio]\nSTARTGAME=broken.wav\n");
    // The file exists but is no wave file. The skin must still load, without a start sound.
    WriteText(At("broken/broken.wav"), "not a wave");
    TForm4& window = Open();
    const WaveSound longSound(FileBytes(Skin("long").Sound("long.wav", 30000).File("long.wav")));
    WavePlayer::PlayAsync(&longSound);
    window.LoadSkin("broken", false);
    EXPECT_EQ(window.Skin().FSkinFolder, "broken");
    EXPECT_TRUE(WavePlayer::IsPlaying()) << "the long sound goes on";
    window.LoadSkin("start", false);
    ASSERT_NE(window.Skin().FStartSound, nullptr);
    // Waits up to five seconds in steps of 10 ms. The long sound is written with 30000 against 100
    // for the start sound, so had it not been cut off, it would still be playing at the end.
    for (int step = 0; step < 500 && WavePlayer::IsPlaying(); ++step)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(WavePlayer::IsPlaying()) << "the short start sound has ended, and the long one with it";
}

TEST_F(SkinLoader, ReloadingTheLoadedSkinDoesNothing)
{
    PlainSkin("start", 3, "[audio]\nSTARTGAME=start.wav\n[LEVEL_2]\nMOVE=Star,1,1\n").Sound("start.wav", 3000);
    TForm4& window = Open("start");
    // The sound, the setting and the description are now changed behind the window's back. A real
    // reload would play the sound, store "start" and read the new colour count.
    WavePlayer::PlayAsync(nullptr);
    SettingsKey::Write("SelectedSkin", "elsewhere");
    Skin("start").Description("[squares]\nSQUARES=5\n");
    window.LoadSkin("start", false);
    EXPECT_FALSE(WavePlayer::IsPlaying());
    EXPECT_EQ(SettingsKey::Read("SelectedSkin"), "elsewhere");
    EXPECT_EQ(window.Skin().FColourCount, 3);
    // A second reading would show up here as a changed number of level actions.
    EXPECT_EQ(window.Skin().FLevelActions.size(), 1u);
}

TEST_F(SkinLoader, AnotherColourCountIsRefusedWhileTheGameHasPointsAndMoves)
{
    // Differs from "first" in colour count, backdrop and start sound, so taking over just one of
    // them would be noticed.
    PlainSkin("five", 5, "[audio]\nSTARTGAME=start.wav\n", OtherBackdrop).Sound("start.wav", 3000);
    TForm4& window = Open();
    ScoreOnce();
    SettingsKey::Write("SelectedSkin", "unchanged");
    // The last cell of the field stands in for the rest: a refilled board would probably change
    // it.
    const std::uint8_t corner = window.Board().Cell(19, 13);
    // A refusal raises nothing and shows in the unchanged state alone: the old skin, field,
    // setting and backdrop, and no start sound.
    window.LoadSkin("five", false);
    EXPECT_EQ(window.Skin().FSkinFolder, "first");
    EXPECT_EQ(window.Skin().FColourCount, 3);
    EXPECT_EQ(window.Board().ColourCount(), 3);
    EXPECT_EQ(window.Board().Cell(19, 13), corner);
    EXPECT_EQ(SettingsKey::Read("SelectedSkin"), "unchanged");
    EXPECT_FALSE(WavePlayer::IsPlaying());
    EXPECT_EQ(Shown(1, 1), Rgb(Backdrop));
}

TEST_F(SkinLoader, AnotherColourCountIsTakenWithoutPointsOrWithoutMovesAndTheScoreStays)
{
    PlainSkin("five", 5);
    TForm4& window = Open();
    // No points yet, so the change from 3 to 5 colours is taken, and so is the change back below.
    window.LoadSkin("five", false);
    EXPECT_EQ(window.Board().ColourCount(), 5);
    window.LoadSkin("first", false);
    // The order matters: first points, then a field without moves. With points and a move left,
    // the load of "five" would be refused.
    ScoreOnce();
    LeaveNoMove();
    const std::int32_t score = window.Board().Score();
    window.LoadSkin("five", false);
    EXPECT_EQ(window.Skin().FColourCount, 5);
    EXPECT_EQ(window.Board().ColourCount(), 5);
    EXPECT_EQ(window.Board().Score(), score);
    // The field had no move before the load, so it must have been filled anew for the five
    // colours.
    EXPECT_TRUE(window.Board().HasMoves());
    EXPECT_EQ(SettingsKey::Read("SelectedSkin"), "five");
}

TEST_F(SkinLoader, TheSameColourCountLeavesTheFieldAsItWas)
{
    PlainSkin("same", 3, {}, OtherBackdrop);
    TForm4& window = Open();
    // Taking a group first makes the field one that a fresh fill would hardly reproduce.
    ScoreOnce();
    std::vector<std::uint8_t> before;
    for (int column = 0; column < TBoard::FieldColumns; ++column)
        for (int row = 0; row < TBoard::FieldRows; ++row)
            before.push_back(window.Board().Cell(column, row));
    window.LoadSkin("same", false);
    std::vector<std::uint8_t> after;
    for (int column = 0; column < TBoard::FieldColumns; ++column)
        for (int row = 0; row < TBoard::FieldRows; ++row)
            after.push_back(window.Board().Cell(column, row));
    EXPECT_EQ(after, before);
    // The backdrop did change, so the field was kept by a load that really took place.
    EXPECT_EQ(Shown(90, 70), Rgb(OtherBackdrop));
}

TEST_F(SkinLoader, ALevelSectionIsDroppedWithItsSkin)
{
    // Gives three actions: MOVE and REPLACE for level 3, and the entry under LEVEL_x, which is
    // counted as well. Index 1 is therefore REPLACE, and its argument is kept as unsplit text.
    PlainSkin("levels", 3, "[Level_3]\nMOVE=Star,1,2\nREPLACE=Star,Moon\n[LEVEL_x]\nOTHER=1\n");
    TForm4& window = Open("levels");
    ASSERT_EQ(window.Skin().FLevelActions.size(), 3u);
    EXPECT_EQ(window.Skin().FLevelActions[1].AtLevel, 3);
    EXPECT_EQ(window.Skin().FLevelActions[1].Kind, lkReplace);
    EXPECT_EQ(window.Skin().FLevelActions[1].Argument, "Star,Moon");
    window.LoadSkin("first", false);
    EXPECT_TRUE(window.Skin().FLevelActions.empty());
}

// Description is the whole blokkari.ini, and Message must match the raised text exactly. Name
// becomes part of the test's name, so it has to be unique and made of letters, digits or
// underscores.
struct TFailureCase {
    const char* Name;
    const char* Description;
    const char* Message;
};

class FailedLoad : public SkinLoader, public testing::WithParamInterface<TFailureCase> {};

// Whatever stops a load, the skin before it stays whole and the board draws it.
TEST_P(FailedLoad, RaisesTheLibrarysMessageAndLeavesThePreviousSkin)
{
    // Its background and bricks are valid and differ from those of "first" in size, colour and
    // count, so a load that fails halfway would leave a trace in the checks below.
    Skin("broken").Picture("bg.bmp", Solid(50, 50, OtherBackdrop)).Picture("squares.bmp", Bricks(5))
        .Description(GetParam().Description);
    WriteText(At("broken/junk.bmp"), "this is no bitmap");
    // Lies in the game folder beside the skins. The cases that name secret must fail although this
    // file exists.
    WriteBitmap(At("secret.bmp"), Solid(2, 2, Qt::black));
    TForm4& window = Open();
    // Has to follow Open, which stores the selected skin itself.
    SettingsKey::Write("SelectedSkin", "kept");
    ExpectLoadFails("broken", GetParam().Message);
    EXPECT_EQ(window.Skin().FSkinFolder, "first");
    EXPECT_EQ(window.Skin().FColourCount, 3);
    EXPECT_EQ(window.Board().ColourCount(), 3);
    EXPECT_EQ(window.size(), QSize(100, 80));
    EXPECT_EQ(SettingsKey::Read("SelectedSkin"), "kept");
    // The About button, the visible label and the bricks at (10, 20) belong to "first" and must
    // still work after the failure.
    EXPECT_TRUE(window.Skin().FAboutButton.Hit(62, 6));
    EXPECT_FALSE(window.Score->isHidden());
    EXPECT_EQ(Shown(1, 1), Rgb(Backdrop));
    EXPECT_EQ(Shown(10, 20), Rgb(BrickColours[window.Board().Cell(0, 0)]));
}

// The messages show how far reading got. "ABOUT=10" has no second number, which is read as ''.
// "SCORE=1,2,3" has items 0 to 2, so asking for item 3 is out of bounds. Quotes keep a comma
// inside one item, so "1,2" fails as a single number. With BASE=first the missing picture is
// reported under first, while BASE=.. is not taken as a base and the message names broken.
INSTANTIATE_TEST_SUITE_P(
    Quirks, FailedLoad,
    testing::Values(
        TFailureCase{"AboutWithoutAComma", "[squares]\nSQUARES=5\n[images]\nABOUT=10\n", "'' is not a valid integer value"},
        TFailureCase{"NotANumber", "[squares]\nSQUARES=five\n", "'five' is not a valid integer value"},
        TFailureCase{"BadColour", "[squares]\nSQUARES=5\n[images]\nINVISIBLE=pink\n", "'pink' is not a valid integer value"},
        TFailureCase{"ShortOffset", "[squares]\nOFFSET=5\n", "List index out of bounds (1)"},
        TFailureCase{"ShortScore", "[squares]\nSQUARES=5\n[entryfields]\nSCORE=1,2,3\n", "List index out of bounds (3)"},
        TFailureCase{"ShortLevel", "[squares]\nSQUARES=5\n[entryfields]\nLEVEL=1, 2\n", "List index out of bounds (2)"},
        TFailureCase{"QuotedItems", "[squares]\nSQUARES=5\n[entryfields]\nLEVEL=\"1,2\",3\n", "'1,2' is not a valid integer value"},
        TFailureCase{"MissingPicture", "[squares]\nSQUARES=5\n[images]\nStar=1,2\n", "Cannot open file broken\\Star.bmp"},
        TFailureCase{"MissingButton", "[squares]\nSQUARES=5\n[images]\nHISCORE=1,2\n", "Cannot open file broken\\hiscore.bmp"},
        TFailureCase{"MissingDigits", "[squares]\nSQUARES=5\n[entryfields]\nBITMAP=0\n", "Cannot open file broken\\numbers.bmp"},
        TFailureCase{"MissingInTheBase", "[squares]\nBASE=first\nSQUARES=5\n[images]\nStar=1,2\n", "Cannot open file first\\Star.bmp"},
        TFailureCase{"NoBitmap", "[squares]\nSQUARES=5\n[images]\njunk=1,2\n", "Bitmap image is not valid"},
        TFailureCase{"LeavingTheSkin", "[squares]\nSQUARES=5\n[images]\n..\\secret=1,2\n", "Cannot open file broken\\..\\secret.bmp"},
        TFailureCase{"AbsolutePath", "[squares]\nSQUARES=5\n[images]\n/tmp/secret=1,2\n", "Cannot open file broken\\/tmp/secret.bmp"},
        TFailureCase{"BaseOutsideTheProgramFolder", "[squares]\nBASE=..\nSQUARES=5\n[images]\nsecret=1,2\n",
                     "Cannot open file broken\\secret.bmp"}),
    [](const testing::TestParamInfo<TFailureCase>& info) { return std::string(info.param.Name); });

TEST_F(SkinLoader, ASoundNamedOutsideTheSkinIsNone)
{
    // The file exists and is a proper wave, so it is its place outside the skin folder that rules
    // it out.
    WriteWave(At("outside.wav"), 100);
    // Tries both kinds of slash. Unlike a picture, a sound that is refused does not fail the load.
    PlainSkin("peek", 3, "[audio]\nREMOVE=..\\outside.wav\nSTARTGAME=../outside.wav\n");
    TForm4& window = Open("peek");
    EXPECT_EQ(window.Skin().FRemoveSound, nullptr);
    EXPECT_FALSE(WavePlayer::IsPlaying());
}

TEST_F(SkinLoader, TheShippedSkinsLoad)
{
    const fs::path shipped = fs::path(BLOKKARI_SOURCE_DIR) / "skins";
    // Skips instead of failing when the source tree has no such skins.
    if (!fs::exists(shipped / "default") || !fs::exists(shipped / "night"))
        GTEST_SKIP() << "no shipped skins";
    // Copies the skin folders next to "first", so the window finds them like the ones written by
    // the tests.
    fs::copy(shipped, FGame.Path(), fs::copy_options::recursive);
    TForm4& window = Open("default");
    EXPECT_EQ(window.Skin().FColourCount, 5);
    EXPECT_NE(window.Skin().FGridImage, nullptr);
    // The counts differ, 5 and 4, but no points have been scored, so both changes are taken.
    EXPECT_NO_THROW(window.LoadSkin("night", false));
    EXPECT_EQ(window.Skin().FSkinFolder, "night");
    EXPECT_EQ(window.Skin().FColourCount, 4);
    EXPECT_NE(window.Skin().FDigitImages, nullptr);
    EXPECT_NO_THROW(window.LoadSkin("default", false));
    EXPECT_EQ(window.Skin().FColourCount, 5);
}

}
