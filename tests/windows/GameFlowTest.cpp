/*
 * Plays whole games through synthetic mouse, key and activation events and checks what the player
 * would see, hear and find stored. A test writes one or more skins into a temporary current
 * folder, mostly through GameSkin, and then has the fixture build the windows from them. It
 * arranges the board directly, clicks at fixed points and reads back labels, cells, message texts
 * and single pixels of the main window's backing image. Skins must be on disk before the windows
 * are built, and helpers that reach a window need that step done first. With time running freely,
 * falls and reveals are over when a click returns; the held-time tests stop the clock to look in
 * between.
 */
#include "about/About.h"
#include "app/Forms.h"
#include "highscores/HiScore.h"
#include "mainwindow/InitSettings.h"
#include "mainwindow/Mess.h"
#include "mainwindow/newMain.h"
#include "minigame/HiddenForm.h"
#include "minigame/PaintBox.h"
#include "platform/SettingsKey.h"
#include "platform/WavePlayer.h"
#include "rules/HighScoreTables.h"
#include "rules/TableStore.h"
#include "support/Fixtures.h"
#include "support/SkinFolder.h"
#include "support/TempFolder.h"
#include "support/TestServices.h"
#include "support/FieldFill.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// Side of a brick in squares.bmp. With it Grid.bmp, 200 x 140, covers 20 columns and 14 rows, so
// row 13 is the bottom one.
constexpr int Brick = 10;
// The field picture lies at (50, 20); the field has no offset.
constexpr int FieldLeft = 50;
constexpr int FieldTop = 20;
// The flat colours used here differ from one another, so one pixel is enough to tell which picture
// was painted at a point.
const QColor Backdrop(10, 20, 30);
const QColor Released(250, 250, 0);
const QColor Pressed(0, 250, 250);
// Indexed by a cell's value: a cell holding 1 shows BrickColours[1]. Entry 0 is the strip's
// leading tile and not a playing colour, which is why a skin of three colours needs four tiles.
const std::vector<QColor> BrickColours = {Qt::white, QColor(250, 0, 0), QColor(0, 250, 0), QColor(0, 0, 250)};

// Button places of the fixture skin.
const QPoint About(10, 10);
// Each point lies 5 pixels in from the corner its button has in the skin description: NEWGAME=5,35
// gives (10, 40), the middle of a 10 x 10 face.
const QPoint NewGame(10, 40);
const QPoint Close(10, 100);
const QPoint HighScore(10, 130);

// The released face comes first and the pressed one second. Since each face is one flat colour,
// reading the pixel at a button's point tells its state.
QImage ButtonPicture()
{
    return SolidStrip({Released, Pressed}, 10, 10);
}

// Ten digits of 4 x 6 pixels side by side. The red channel carries the digit's value times 20, so
// a painted 1 reads (20, 100, 200) and a painted 0 reads (0, 100, 200).
QImage Digits()
{
    QImage digits(10 * 4, 6, QImage::Format_RGB32);
    for (int digit = 0; digit < 10; ++digit)
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 6; ++y)
                digits.setPixelColor(digit * 4 + x, y, QColor(digit * 20, 100, 200));
    return digits;
}

// A skin of the colour count whose window is 300 x 200: five buttons at the
// left, the field picture at (50, 20), a decorative picture "Star", sounds.
TSkinFolder GameSkin(const std::string& name, int colourCount, const std::string& more = {})
{
    // The strip needs colourCount + 1 tiles. BrickColours supplies at most four of them and grey
    // fills the rest: one colour gives white and red, four colours give the four entries plus one
    // grey.
    TSkinFolder skin(name);
    std::vector<QColor> bricks(BrickColours.begin(), BrickColours.begin() + std::min(colourCount, 3) + 1);
    while (static_cast<int>(bricks.size()) < colourCount + 1)
        bricks.push_back(QColor(100, 100, 100));
    // The size of bg.bmp becomes the window's size. A test may call Picture("bg.bmp", ...) again
    // on the returned skin to replace it and so tell two skins apart by size and colour.
    skin.Picture("bg.bmp", Solid(300, 200, Backdrop))
        .Picture("squares.bmp", SolidStrip(bricks, Brick, Brick))
        .Picture("Grid.bmp", Solid(200, 140, QColor(60, 60, 60)))
        .Picture("Star.bmp", Solid(8, 8, QColor(255, 128, 0)))
        .Picture("Moon.bmp", Solid(12, 6, QColor(128, 128, 255)))
        .Sound("remove.wav", 2000)
        .Sound("cycle.wav", 2000)
        .Sound("quit.wav", 300);
    for (const char* button : {"about.bmp", "newgame.bmp", "minimize.bmp", "close.bmp", "hiscore.bmp"})
        skin.Picture(button, ButtonPicture());
    // The extra text goes directly behind the [audio] keys. Text that starts with a key, such as
    // LEVEL=level.wav, therefore extends [audio]; anything else has to open its own section, even
    // one that was already written above.
    skin.Description("[squares]\nSQUARES=" + std::to_string(colourCount)
                     + "\n[images]\nABOUT=5,5\nNEWGAME=5,35\nMINIMIZE=5,65\nCLOSE=5,95\nHISCORE=5,125\n"
                       "Grid=50,20\nStar=260,5\n"
                       "[entryfields]\nSCORE=260,170,30,10\nLEVEL=260,185,30,10\n"
                       "[audio]\nREMOVE=remove.wav\nCYCLE=cycle.wav\nQUITGAME=quit.wav\n"
                     + more);
    return skin;
}

// The fixture owns the temporary folder, the test services and, after Start, the set of windows.
// Unless a test sets Services.HoldTime, a click returns with its falls, reveal and score done, so
// results can be checked on the next line.
class GameFlow : public testing::Test {
protected:
    // A test that chooses a skin leaves that choice in the settings. Resetting it here makes
    // StartingSkin find "default" again, whatever ran before.
    void SetUp() override
    {
        SettingsKey::Write("SelectedSkin", "default");
    }

    // The remove and cycle sounds last 2000 ms, longer than most checks, so one may still be
    // playing when a test ends.
    void TearDown() override
    {
        WavePlayer::PlayAsync(nullptr);
    }

    // Reads the skins from the current folder, so a test writes them, and changes the current
    // folder if it must, before calling this.
    void Start()
    {
        FWindows = CreateForms(Services, CurrentFolders(), {}, TFirstSkinRead(CurrentFolders(), StartingSkin(CurrentFolders())));
        // Written once the windows exist: whatever reads HiName from here on finds it empty, not a
        // name left by an earlier run.
        SettingsKey::Write("HiName", "");
    }

    // Valid after Start only; before that FWindows is null, and so Window and Board cannot be used
    // either.
    TForms& Windows() { return *FWindows; }
    TForm4& Window() { return Windows().Form4(); }
    TBoard& Board() { return Window().Board(); }

    // Reads the backing image in window coordinates, so the result does not depend on what the
    // screen shows at that moment.
    QColor Shown(QPoint point) { return Window().WindowCanvas().Image().pixelColor(point); }

    // The middle of a cell, clear of its borders: (0, 13) gives x = 50 + 0 + 5 = 55 and y = 20 +
    // 130 + 5 = 155.
    static QPoint CellPoint(int column, int row)
    {
        return {FieldLeft + column * Brick + 5, FieldTop + row * Brick + 5};
    }

    void Press(QPoint point) { QTest::mousePress(&Window(), Qt::LeftButton, {}, point); }
    void Release(QPoint point) { QTest::mouseRelease(&Window(), Qt::LeftButton, {}, point); }
    void Click(QPoint point)
    {
        Press(point);
        Release(point);
    }
    // Reports the left button as held, as during a drag, and does so even when it is sent after a
    // release. A window that went by the reported buttons alone would go on dragging.
    void MoveTo(QPoint point)
    {
        QMouseEvent move(QEvent::MouseMove, point, Window().mapToGlobal(point), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&Window(), &move);
    }
    void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(&Window(), key, modifiers);
    }
    // Sent by the program itself, so Qt does not mark the event as spontaneous, and it is handled
    // before this returns.
    void Activate()
    {
        QEvent activation(QEvent::WindowActivate);
        QApplication::sendEvent(&Window(), &activation);
    }

    // Every brick of one colour: one press clears the field.
    void OneColourField()
    {
        FillField(Board(), AllOf(1));
    }

    // A pair pressed on a fresh field scores: the game is not left ended.
    void ExpectTheFieldPlaysAgain()
    {
        // Expects a board whose score is 0. Two bricks of colour 2 lie at the bottom of a field of
        // colour 1; removing n bricks scores (n - 1) squared, so the pair gives exactly 1.
        OneColourField();
        Board().SetCell(0, 13, 2);
        Board().SetCell(1, 13, 2);
        Click(CellPoint(0, 13));
        EXPECT_EQ(Board().Score(), 1) << "the field plays again";
    }

    // Alternating colours 1 and 2 with a single pair of colour 3 at the top
    // left: one move worth 1 point, then none.
    void LastPairField()
    {
        FillField(Board(), Chequered);
        // The pair is in the top row, so no brick lies above it to fall. The rest keeps its
        // alternating pattern, in which no two neighbours match, and the game is over after one
        // press.
        Board().SetCell(0, 0, 3);
        Board().SetCell(1, 0, 3);
    }

    // Adds 1 point to whatever the game has scored so far and then ends it. It uses colour 3, so
    // the skin needs at least three colours.
    void EndGame()
    {
        LastPairField();
        Click(CellPoint(0, 0));
    }

    TempCurrentFolder Folder;
    TTestServices Services;
    // A reference, not a copy, so it also shows the texts recorded after the fixture was built. It
    // has to stand below Services, which it refers into.
    const std::vector<std::string>& Messages = Services.Messages;

private:
    // Declared last and therefore destroyed first, while the services and the folder the windows
    // were built with still exist.
    std::unique_ptr<TForms> FWindows;
};

// Notes which windows exist when the main window first paints.
class TFirstPaintWatch : public QObject {
public:
    // The filter sits on the application because the window to be watched does not exist yet. The
    // watch must be made before Start, or the first paint would pass unseen.
    TFirstPaintWatch() { QApplication::instance()->installEventFilter(this); }

    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        // An application-wide filter also sees the paints of labels and other child widgets; the
        // cast lets the main window through alone, and Painted limits the note to its first paint.
        if (event->type() == QEvent::Paint && qobject_cast<TForm4*>(receiver) != nullptr && !Painted) {
            Painted = true;
            // The list includes hidden top-level windows, so one that was made but not yet shown
            // would be noted as well.
            for (const QWidget* window : QApplication::topLevelWidgets())
                WindowsAtPaint.push_back(window->metaObject()->className());
        }
        // False passes the event on, so watching does not change what is painted.
        return false;
    }

    bool Painted = false;
    std::vector<std::string> WindowsAtPaint;
};

TEST_F(GameFlow, TheMainWindowPaintsBeforeTheOtherWindowsAreMade)
{
    GameSkin("default", 3);
    const TFirstPaintWatch watch;
    Start();
    EXPECT_TRUE(watch.Painted);
    EXPECT_EQ(watch.WindowsAtPaint, std::vector<std::string>{"TForm4"});
}

TEST_F(GameFlow, AButtonReleasedOutsideItRunsNothingAndIsDrawnReleased)
{
    GameSkin("default", 3);
    Start();
    // An emptied cell serves as a marker: dealing a new field would fill it again.
    Board().SetCell(0, 13, 0);
    Press(NewGame);
    EXPECT_EQ(Shown(NewGame), Pressed);
    // This point is plain background: the field ends at y = 20 + 140 = 160.
    Release(QPoint(150, 190));
    EXPECT_EQ(Shown(NewGame), Released);
    EXPECT_EQ(Board().Cell(0, 13), 0) << "no new game was dealt";
}

TEST_F(GameFlow, APressOnTheFieldsLeftOrTopEdgeStartsADrag)
{
    GameSkin("default", 3);
    Start();
    // One point has x equal to FieldLeft, the other y equal to FieldTop. The first pixel column
    // and row of the field picture thus count as a handle for the window, not as a brick.
    for (const QPoint edge : {QPoint(FieldLeft, 60), QPoint(100, FieldTop)}) {
        const QPoint before = Window().pos();
        Press(edge);
        MoveTo(edge + QPoint(7, 4));
        Release(edge + QPoint(7, 4));
        EXPECT_EQ(Window().pos(), before + QPoint(7, 4));
        // This move still reports the button as held, so it shows that the release, not the button
        // state, ended the drag.
        MoveTo(edge + QPoint(30, 30));
        EXPECT_EQ(Window().pos(), before + QPoint(7, 4)) << "the release ends the drag";
    }
}

TEST_F(GameFlow, TheScoreShowsAfterTheFirstFieldPressEvenWhenNothingWasRemoved)
{
    GameSkin("default", 3);
    Start();
    EXPECT_TRUE(Window().Score->text().isEmpty());
    EXPECT_EQ(Window().Level->text(), "1");
    LastPairField();
    // Splits the pair at the top again. With (5, 6) recoloured too, the pressed brick has no
    // neighbour of its own colour, so nothing goes and the label turns from empty to 0.
    Board().SetCell(1, 0, 2);
    Board().SetCell(5, 5, 1);
    Board().SetCell(5, 6, 3);
    Click(CellPoint(5, 5));
    EXPECT_EQ(Window().Score->text(), "0");
}

TEST_F(GameFlow, AGroupRemovedPlaysTheRemoveSound)
{
    GameSkin("default", 3);
    Start();
    // Silences whatever was started earlier, so that IsPlaying below speaks for this press alone.
    WavePlayer::PlayAsync(nullptr);
    OneColourField();
    Board().SetCell(0, 13, 2);
    Board().SetCell(1, 13, 2);
    Click(CellPoint(0, 13));
    EXPECT_EQ(Window().Score->text(), "1");
    EXPECT_TRUE(WavePlayer::IsPlaying());
}

TEST_F(GameFlow, APressThatRemovesNothingPlaysNoSound)
{
    GameSkin("default", 3);
    Start();
    WavePlayer::PlayAsync(nullptr);
    OneColourField();
    Board().SetCell(5, 5, 2);
    Click(CellPoint(5, 5));
    ASSERT_EQ(Board().Cell(5, 5), 2) << "a single brick stays";
    EXPECT_EQ(Window().Score->text(), "0");
    EXPECT_FALSE(WavePlayer::IsPlaying());
}

TEST_F(GameFlow, AfterGameOverTheFieldIgnoresPressesAndNewGameStartsLevelOne)
{
    GameSkin("default", 3);
    Start();
    EndGame();
    ASSERT_EQ(Window().Score->text(), "1");
    const QPoint before = Window().pos();
    const std::uint8_t corner = Board().Cell(0, 13);
    // Outside a running game neither half of a field press may act: the cell stays and the window
    // does not follow the mouse.
    Press(CellPoint(10, 10));
    MoveTo(CellPoint(10, 10) + QPoint(20, 20));
    Release(CellPoint(10, 10) + QPoint(20, 20));
    EXPECT_EQ(Window().pos(), before) << "no drag after game over";
    EXPECT_EQ(Board().Cell(0, 13), corner);

    Click(NewGame);
    EXPECT_TRUE(Window().Score->text().isEmpty());
    EXPECT_EQ(Window().Level->text(), "1");
    EXPECT_EQ(Board().Score(), 0);
    ExpectTheFieldPlaysAgain();
}

TEST_F(GameFlow, AQualifyingGameOverOpensTheEntryPanel)
{
    GameSkin("default", 3);
    Start();
    EndGame();
    EXPECT_TRUE(Windows().Form3().isVisible());
    EXPECT_TRUE(Windows().Form3().Panel2->isVisible());
    // GameSkin writes no gameover.bmp, so the text appears as a message instead of the note
    // window. One point is enough to qualify, since the temporary folder starts without tables.
    EXPECT_EQ(Messages, std::vector<std::string>{"Game Over!"}) << "no note picture in the skin";
}

TEST_F(GameFlow, AGameEndingInLevelFiveHandsTheRunningScoresOfLevelsOneToThree)
{
    GameSkin("default", 3);
    Start();
    // What clearing a one-colour field in one press scores, by the same (n - 1) squared rule: with
    // 20 x 14 = 280 cells it is 279 * 279 = 77841.
    const int clearing = (TBoard::FieldCells - 1) * (TBoard::FieldCells - 1);
    for (int level = 1; level <= 4; ++level) {
        OneColourField();
        Click(CellPoint(3, 3));
    }
    ASSERT_EQ(Window().Level->text(), "5");
    EndGame();
    // The button enters the name and stores the tables, which are then read back from the folder
    // rather than from the window.
    Windows().Form3().HiName->setText("Tester");
    QTest::mouseClick(Windows().Form3().SpeedButton5, Qt::LeftButton);

    THighScoreTables tables{};
    TTableStore(Folder.Path()).Read(tables, 3);
    // Four cleared fields and the last pair: 4 * 77841 + 1 = 311365. The per-level tables hold the
    // running score at the end of that level, so level 2 has twice the clearing, not one clearing.
    EXPECT_EQ(tables.Total[0].Score, 4 * clearing + 1);
    EXPECT_EQ(tables.Total[0].Level, 5);
    EXPECT_EQ(tables.Level1[0].Score, clearing);
    EXPECT_EQ(tables.Level2[0].Score, 2 * clearing);
    EXPECT_EQ(tables.Level3[0].Score, 3 * clearing);
    // The entry records the level the game reached, 5, even in the table for level 3.
    EXPECT_EQ(tables.Level3[0].Level, 5);
}

TEST_F(GameFlow, ASecondShorterGameHandsZeroForTheLevelsItDidNotReach)
{
    GameSkin("default", 3);
    Start();
    std::vector<TGameResult> results;
    // Takes the results straight from the signal, so the comparison does not depend on how the
    // tables rank or store them.
    QObject::connect(&Window(), &TForm4::GameEnded,
                     [&results](const TGameResult& result, std::int32_t, int) { results.push_back(result); });
    for (int level = 1; level <= 3; ++level) {
        OneColourField();
        Click(CellPoint(3, 3));
    }
    EndGame();
    Windows().Form3().hide();
    Click(NewGame);
    EndGame();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_GT(results[0].Level3, 0);
    // The first game filled Level2 and Level3. The second ends in level 1 with a single pair, so
    // its total and Level1 are both 1, and nothing of the first may carry over.
    EXPECT_EQ(results[1].Total, 1);
    EXPECT_EQ(results[1].Level1, 1);
    EXPECT_EQ(results[1].Level2, 0);
    EXPECT_EQ(results[1].Level3, 0);
}

TEST_F(GameFlow, AClearedFieldRevealsTheNextFieldShowsTheNoteAndCountsTheLevelUp)
{
    // With one colour a dealt field is a single group, so one press clears a level without
    // arranging the board. The LEVEL key lands in [audio], the last section of the description.
    GameSkin("default", 1, "LEVEL=level.wav\n").Sound("level.wav", 2000)
        .Picture("nxtlevel.bmp", Solid(120, 40, QColor(10, 200, 10)));
    Start();
    WavePlayer::PlayAsync(nullptr);
    Click(CellPoint(4, 4));
    EXPECT_EQ(Window().Level->text(), "2");
    EXPECT_EQ(Board().Removed(), 0);
    EXPECT_EQ(Board().Cell(4, 4), 1) << "a new field was dealt";
    EXPECT_EQ(Shown(CellPoint(4, 4)), BrickColours[1]) << "and revealed";
    // With nxtlevel.bmp in the skin the note window appears at that picture's size, and no text
    // message is shown in its place.
    EXPECT_TRUE(Windows().Note().isVisible());
    EXPECT_EQ(Windows().Note().size(), QSize(120, 40));
    EXPECT_TRUE(WavePlayer::IsPlaying());
    EXPECT_TRUE(Messages.empty());
}

TEST_F(GameFlow, TheNotePictureComesFromTheBaseSkin)
{
    TSkinFolder("base").Picture("gameover.bmp", Solid(90, 30, Qt::red)).Description("[squares]\n");
    // The default skin has no gameover.bmp of its own; it names the skin to fall back on through
    // BASE. An empty message list below proves that the picture was found there.
    GameSkin("default", 3, "[squares]\nBASE=base\n");
    Start();
    EndGame();
    EXPECT_TRUE(Windows().Note().isVisible());
    EXPECT_EQ(Windows().Note().size(), QSize(90, 30));
    EXPECT_TRUE(Messages.empty());
}

TEST_F(GameFlow, SpaceAfterGameOverCyclesTheColoursAndPlaysTheCycleSound)
{
    GameSkin("default", 3);
    Start();
    EndGame();
    WavePlayer::PlayAsync(nullptr);
    const std::uint8_t before = Board().Cell(5, 5);
    Type(Qt::Key_Space);
    // The colours go round: 1 becomes 2, 2 becomes 3, and 3 becomes 3 % 3 + 1 = 1.
    EXPECT_EQ(Board().Cell(5, 5), before % 3 + 1);
    EXPECT_EQ(Shown(CellPoint(5, 5)), BrickColours[before % 3 + 1]);
    EXPECT_TRUE(WavePlayer::IsPlaying());
}

// The parameter picks the way to quit: true for Escape, false for the close button.
class QuitFlow : public GameFlow, public testing::WithParamInterface<bool> {};

// Escape or the close button plays the whole quit sound, then ends the
// program: its event loop returns.
TEST_P(QuitFlow, PlaysTheWholeQuitSoundThenEndsTheProgram)
{
    GameSkin("default", 3);
    Start();
    qint64 playedFor = -1;
    bool hiddenWhilePlaying = false;
    // Reached only when the quit did not end the loop it was sent from.
    QTimer notEnded;
    // A guard against hanging: if the event loop is still running 5 seconds after the quit was
    // handled, it ends with code 1 and the test fails.
    notEnded.setSingleShot(true);
    QObject::connect(&notEnded, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    // Queued so that it runs inside exec() below. A quit sent before the loop runs would have no
    // loop to end.
    QTimer::singleShot(0, &Window(), [&] {
        QElapsedTimer timer;
        timer.start();
        if (GetParam())
            Type(Qt::Key_Escape);
        else
            Click(Close);
        playedFor = timer.elapsed();
        hiddenWhilePlaying = !Window().isVisible();
        notEnded.start(5000);
    });
    EXPECT_EQ(QApplication::exec(), 0) << "the program did not end";
    // quit.wav lasts 300 ms; the 50 ms of slack allow for inexact timing, while a quit that did
    // not wait for the sound would return far sooner.
    EXPECT_GE(playedFor, 250) << "the quit sound plays to its end first";
    EXPECT_TRUE(hiddenWhilePlaying);
}

INSTANTIATE_TEST_SUITE_P(Keys, QuitFlow, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "Escape" : "CloseButton");
});

TEST_F(GameFlow, KeysOpenTheAboutBoxAndTheHighScoreWindow)
{
    GameSkin("default", 3);
    Start();
    // A marker value: if the key handed the skin over as the button does, it would be replaced by
    // "default".
    Windows().Form2().FCurrentSkin = "earlier";
    QTest::keyClicks(&Window(), "?");
    EXPECT_TRUE(Windows().Form2().isVisible());
    EXPECT_EQ(Windows().Form2().FCurrentSkin, "earlier") << "only the About button hands the skin over";
    Windows().Form2().hide();
    QTest::keyClicks(&Window(), "#");
    EXPECT_TRUE(Windows().Form3().isVisible());
    EXPECT_FALSE(Windows().Form3().Panel2->isVisible());
}

// On a desktop they cannot vanish behind the main window.
TEST_F(GameFlow, TheOtherWindowsAreTransientForTheMainWindow)
{
    // The gameover picture is needed so that ending the game shows the note window rather than a
    // text message.
    GameSkin("default", 3).Picture("gameover.bmp", Solid(90, 30, Qt::red));
    Start();
    Click(About);
    Type(Qt::Key_NumberSign);
    Windows().HiddenForm().show();
    EndGame();
    const std::vector<QWidget*> others{&Windows().Form2(), &Windows().Form3(), &Windows().Note(),
                                       &Windows().HiddenForm()};
    for (QWidget* window : others) {
        ASSERT_TRUE(window->isVisible()) << window->metaObject()->className();
        EXPECT_TRUE(window->isWindow()) << window->metaObject()->className();
        // A widget has a window handle once its native window was created, so the windows are
        // shown first and the handle is checked before it is used.
        ASSERT_NE(window->windowHandle(), nullptr);
        EXPECT_EQ(window->windowHandle()->transientParent(), Window().windowHandle())
            << window->metaObject()->className();
    }
}

TEST_F(GameFlow, TheAboutButtonHandsTheSkinInUseToTheAboutBox)
{
    GameSkin("default", 3);
    Start();
    Click(About);
    EXPECT_TRUE(Windows().Form2().isVisible());
    EXPECT_EQ(Windows().Form2().FCurrentSkin, "default");
}

TEST_F(GameFlow, TheHighScoreButtonShowsTheTablesOfTheColourCount)
{
    GameSkin("default", 4);
    Start();
    Click(HighScore);
    EXPECT_TRUE(Windows().Form3().isVisible());
    EXPECT_EQ(Windows().Form3().ComboBox1->currentText(), "4");
}

TEST_F(GameFlow, LevelOneActionsApplyAtEveryNewGameButNotAtStartUp)
{
    GameSkin("default", 3, "[LEVEL_1]\nMOVE=Star,270,30\n");
    Start();
    // Extra image 1 is the Star, still at the 260 of the description: the actions of [LEVEL_1]
    // have not run at start-up.
    EXPECT_EQ(Window().Skin().FExtraImages[1]->Rect.Left, 260);
    Click(NewGame);
    // The 8 x 8 picture keeps its size: from (270, 30) it reaches to (278, 38). The two pixels
    // below check the new place and the background restored at the old one.
    EXPECT_EQ(Window().Skin().FExtraImages[1]->Rect, (TRect{270, 30, 278, 38}));
    EXPECT_EQ(Shown(QPoint(272, 32)), QColor(255, 128, 0)) << "the window was repainted";
    EXPECT_EQ(Shown(QPoint(262, 7)), Backdrop);
}

TEST_F(GameFlow, AReplacedPictureIsStillMovedByItsOldName)
{
    GameSkin("default", 1, "[LEVEL_2]\nREPLACE=Star,Moon\n[LEVEL_3]\nMOVE1=Moon,0,0\nMOVE2=Star,200,150\n");
    Start();
    Click(CellPoint(0, 0));
    // Held across the next level on purpose: the moves change this same entry, so the reference
    // shows the result of level 3 too.
    const TSkinButton& star = *Window().Skin().FExtraImages[1];
    // The corner stays and the size becomes that of Moon.bmp, 12 x 6: 260 + 12 = 272 and 5 + 6 =
    // 11. The name stays Star, so in level 3 MOVE1 finds no Moon and MOVE2 places the picture at
    // (200, 150).
    EXPECT_EQ(star.Rect, (TRect{260, 5, 272, 11}));
    EXPECT_EQ(star.Name, "Star.bmp");
    EXPECT_EQ(Shown(QPoint(270, 6)), QColor(128, 128, 255));
    Click(CellPoint(0, 0));
    EXPECT_EQ(star.Rect, (TRect{200, 150, 212, 156}));
}

TEST_F(GameFlow, AFailedReplacementIsShownAndKeepsTheOldPicture)
{
    GameSkin("default", 1, "[LEVEL_2]\nREPLACE=Star,Nowhere\n");
    Start();
    Click(CellPoint(0, 0));
    // The note comes before the actions of the new level, hence this order. It is a text because
    // the skin has no nxtlevel.bmp.
    EXPECT_EQ(Messages, (std::vector<std::string>{"Next Level!", "Cannot open file default\\Nowhere.bmp"}));
    EXPECT_EQ(Window().Skin().FExtraImages[1]->Rect, (TRect{260, 5, 268, 13}));
    EXPECT_EQ(Window().Skin().FExtraImages[1]->Name, "Star.bmp");
}

TEST_F(GameFlow, ABrokenLevelOneMoveIsShownAndTheNewGameAfterGameOverStillStarts)
{
    GameSkin("default", 3, "[LEVEL_1]\nMOVE=Star,1x,30\n");
    Start();
    EndGame();
    // One message so far: the broken line was not read as an action at start-up, so its error
    // belongs to the new game below.
    ASSERT_EQ(Messages, std::vector<std::string>{"Game Over!"});
    Windows().Form3().hide();
    Click(NewGame);
    EXPECT_EQ(Messages, (std::vector<std::string>{"Game Over!", "'1x' is not a valid integer value"}));
    EXPECT_TRUE(Window().Score->text().isEmpty());
    EXPECT_EQ(Window().Level->text(), "1");
    EXPECT_EQ(Board().Score(), 0);
    EXPECT_EQ(Board().Removed(), 0);
    EXPECT_EQ(Shown(CellPoint(4, 4)), BrickColours[Board().Cell(4, 4)]) << "the new field is revealed";
    ExpectTheFieldPlaysAgain();
}

TEST_F(GameFlow, ABrokenMoveOfTheNextLevelIsShownAndTheLevelStillCountsUp)
{
    GameSkin("default", 1, "[LEVEL_2]\nMOVE=Star,5,y\n");
    Start();
    Click(CellPoint(0, 0));
    EXPECT_EQ(Messages, (std::vector<std::string>{"Next Level!", "'y' is not a valid integer value"}));
    EXPECT_EQ(Window().Level->text(), "2");
    // A second clearing shows that the error left neither the board nor the level count stuck.
    Click(CellPoint(0, 0));
    EXPECT_EQ(Window().Level->text(), "3");
}

TEST_F(GameFlow, ASkinChosenInTheAboutBoxIsTakenOverOnActivation)
{
    GameSkin("default", 3);
    GameSkin("other", 3).Picture("bg.bmp", Solid(320, 210, QColor(90, 0, 90)));
    Start();
    // Fills the list from the folders. "other" comes after "default", so it is the last row.
    Windows().Form2().FormActivate();
    Windows().Form2().SkinList->setCurrentRow(Windows().Form2().SkinList->count() - 1);
    ASSERT_EQ(Windows().Form2().SelectedSkin(), "other");
    // The choice in the list changes nothing yet; the main window asks for it when it is
    // activated.
    Activate();
    EXPECT_EQ(Window().Skin().FSkinFolder, "other");
    EXPECT_EQ(Window().size(), QSize(320, 210));
    EXPECT_EQ(Shown(QPoint(300, 5)), QColor(90, 0, 90));
}

TEST_F(GameFlow, ABrokenSkinChosenInTheAboutBoxIsShownAndTheGameGoesOn)
{
    GameSkin("default", 3);
    // A description without any pictures: the folder is listed as a skin, but loading it fails at
    // squares.bmp.
    TSkinFolder("broken").Description("[squares]\nSQUARES=3\n");
    Start();
    Windows().Form2().FormActivate();
    Windows().Form2().SkinList->setCurrentRow(0);
    ASSERT_EQ(Windows().Form2().SelectedSkin(), "broken");
    Activate();
    EXPECT_EQ(Messages, std::vector<std::string>{"Cannot open file broken\\squares.bmp"});
    EXPECT_EQ(Window().Skin().FSkinFolder, "default");
    // SelectedSkin is empty again after the failure. Without that, each return to the main window
    // would try the skin and report it anew.
    EXPECT_FALSE(Windows().Form2().SelectedSkin()) << "the choice is dropped";
    Activate();
    EXPECT_EQ(Messages.size(), 1u) << "reported once, not at every activation";
    Click(NewGame);
    EXPECT_EQ(Window().Level->text(), "1");
}

TEST_F(GameFlow, TheProgramsFolderItselfCanBeChosenAsASkin)
{
    GameSkin("default", 3);
    // Its files lie directly in the current folder, beside the default skin's folder. The list has
    // it as ".", ahead of the named skins.
    GameSkin(".", 3).Picture("bg.bmp", Solid(310, 205, QColor(0, 90, 90)));
    Start();
    Windows().Form2().FormActivate();
    Windows().Form2().SkinList->setCurrentRow(0);
    ASSERT_EQ(Windows().Form2().SelectedSkin(), ".");
    Activate();
    EXPECT_EQ(Window().Skin().FSkinFolder, ".");
    EXPECT_EQ(Shown(QPoint(300, 5)), QColor(0, 90, 90));
}

// The list offers the parent folder when it holds a skin; choosing it loads it
// and stores it for the next start.
TEST_F(GameFlow, TheParentFolderCanBeChosenAsASkin)
{
    // The order matters: this skin goes into the temporary folder first, then the current folder
    // moves one level down, and the default skin is written there. Seen from "program", the first
    // skin is "..".
    GameSkin(".", 3).Picture("bg.bmp", Solid(310, 205, QColor(0, 90, 90)));
    std::filesystem::create_directory("program");
    std::filesystem::current_path("program");
    GameSkin("default", 3);
    Start();
    Windows().Form2().FormActivate();
    Windows().Form2().SkinList->setCurrentRow(0);
    ASSERT_EQ(Windows().Form2().SelectedSkin(), "..");
    Activate();
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(Window().Skin().FSkinFolder, "..");
    EXPECT_EQ(Shown(QPoint(300, 5)), QColor(0, 90, 90));
    EXPECT_EQ(SettingsKey::Read("SelectedSkin"), "..");
    EXPECT_EQ(StartingSkin(CurrentFolders()), "..") << "the next start loads it again";
    // Leaves "program" again, so that the fixture is torn down with its own folder as the current
    // one.
    std::filesystem::current_path(Folder.Path());
}

// A folder name that Windows-1252 cannot hold is listed, shown, loaded and
// stored, so that the next start loads it again.
TEST_F(GameFlow, ASkinFolderWithAJapaneseNameIsListedLoadedAndStored)
{
    const std::string night = "\xE5\xA4\x9C"; // the folder's name on the disk, in UTF-8
    GameSkin("default", 3);
    GameSkin(night, 3).Picture("bg.bmp", Solid(310, 205, QColor(0, 90, 90)));
    Start();
    Windows().Form2().FormActivate();
    ASSERT_EQ(Windows().Form2().SkinList->count(), 2);
    // The three bytes above are one character, U+591C, so the list has to show a single character
    // and not three.
    EXPECT_EQ(Windows().Form2().SkinList->item(1)->text(), QString(QChar(0x591C)));
    Windows().Form2().SkinList->setCurrentRow(1);
    ASSERT_EQ(Windows().Form2().SelectedSkin(), night);
    Activate();
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(Window().Skin().FSkinFolder, night);
    EXPECT_EQ(Shown(QPoint(300, 5)), QColor(0, 90, 90));
    EXPECT_EQ(StartingSkin(CurrentFolders()), night) << "the next start loads it again";
    // Opens the list afresh with this skin in use: the folder name must match its row after the
    // conversion to Unicode and back.
    Windows().Form2().FCurrentSkin = night;
    Windows().Form2().FormActivate();
    EXPECT_EQ(Windows().Form2().SelectedSkin(), night) << "the skin in use is selected in the list";
}

TEST_F(GameFlow, AnotherColourCountIsRefusedWhileTheGameHasPointsAndMovesLeft)
{
    GameSkin("default", 3);
    GameSkin("other", 4);
    Start();
    OneColourField();
    Board().SetCell(0, 13, 2);
    Board().SetCell(1, 13, 2);
    // Leaves 1 point on the board and a field of one colour, so the game has both a score to lose
    // and moves to make.
    Click(CellPoint(0, 13));
    ASSERT_GT(Board().Score(), 0);
    Windows().Form2().FormActivate();
    Windows().Form2().SkinList->setCurrentRow(Windows().Form2().SkinList->count() - 1);
    Activate();
    EXPECT_EQ(Window().Skin().FSkinFolder, "default");
    EndGame();
    // The refused choice is kept, unlike that of a broken skin, so a later activation takes it
    // without choosing again.
    Activate();
    EXPECT_EQ(Window().Skin().FSkinFolder, "other") << "asked again, and taken once no move is left";
    EXPECT_EQ(Window().Skin().FColourCount, 4);
}

TEST_F(GameFlow, DigitPicturesDrawTheScoreAndLevelOverTheBackground)
{
    GameSkin("default", 3, "[entryfields]\nBITMAP=$FF00FF\n").Picture("numbers.bmp", Digits());
    Start();
    EXPECT_FALSE(Window().Score->isVisible());
    // The level "1" is painted at the label's corner, the score area left empty.
    EXPECT_EQ(Shown(QPoint(261, 186)), QColor(20, 100, 200));
    // Digits are 4 pixels wide from x = 260, so x = 265 is in the second place. It stays
    // background while the level has a single digit.
    EXPECT_EQ(Shown(QPoint(265, 186)), Backdrop);
    EXPECT_EQ(Shown(QPoint(261, 171)), Backdrop);
    OneColourField();
    Board().SetCell(0, 13, 2);
    Board().SetCell(1, 13, 2);
    Click(CellPoint(0, 13));
    EXPECT_EQ(Shown(QPoint(261, 171)), QColor(20, 100, 200)) << "score 1";
    for (int i = 0; i < 2; ++i) {
        Board().SetCell(0, 13, 2);
        Board().SetCell(1, 13, 2);
        Board().SetCell(2, 13, 2);
        Board().SetCell(3, 13, 2);
    }
    // Four bricks score 3 * 3 = 9, which with the 1 from before makes 10. The label keeps its text
    // although it is hidden.
    Click(CellPoint(0, 13));
    ASSERT_EQ(Window().Score->text(), "10");
    EXPECT_EQ(Shown(QPoint(261, 171)), QColor(20, 100, 200));
    EXPECT_EQ(Shown(QPoint(265, 171)), QColor(0, 100, 200)) << "second digit 0, one digit width on";
}

TEST_F(GameFlow, FormPaintDrawsBackgroundPicturesButtonsAndField)
{
    GameSkin("default", 3);
    Start();
    const QColor marker(250, 0, 250);
    // Paints over the whole window first, so that whatever is read after FormPaint was drawn by
    // it. The value is the marker colour in hex, with red and blue equal, so their byte order does
    // not matter.
    Window().WindowCanvas().FillRect({0, 0, 300, 200}, 0xFA00FA);
    Window().WindowCanvas().Flush();
    ASSERT_EQ(Shown(QPoint(150, 190)), marker);
    Window().FormPaint();
    EXPECT_EQ(Shown(QPoint(150, 190)), Backdrop);
    EXPECT_EQ(Shown(QPoint(262, 7)), QColor(255, 128, 0));
    for (const QPoint button : {About, NewGame, Close, HighScore})
        EXPECT_EQ(Shown(button), Released);
    EXPECT_EQ(Shown(CellPoint(7, 7)), BrickColours[Board().Cell(7, 7)]);
}

// The input a window is handed, each with what a label showed at that moment.
class TDelivered : public QObject {
public:
    // Activations are noted for the first window only.
    TDelivered(const std::vector<QObject*>& windows, const QLabel& label) : Window(windows.front()), FLabel(label)
    {
        // The filter runs before the receiver handles the event, so the label text noted is the
        // one from before that event took effect.
        for (QObject* window : windows)
            window->installEventFilter(this);
    }

    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        const std::string name = receiver->metaObject()->className();
        switch (event->type()) {
        case QEvent::KeyPress: Note(name + " key " + static_cast<QKeyEvent*>(event)->text().toStdString()); break;
        case QEvent::MouseButtonPress: Note(name + " press"); break;
        case QEvent::MouseButtonRelease: Note(name + " release"); break;
        // Other watched windows may be activated as a side effect of showing or clicking them;
        // noting those too would blur the order under test.
        case QEvent::WindowActivate:
            if (receiver == Window)
                Note(name + " activate");
            break;
        default: break;
        }
        return false;
    }

    const QObject* Window;
    std::vector<std::string> Log;

private:
    void Note(const std::string& what) { Log.push_back(what + ", showing '" + FLabel.text().toStdString() + "'"); }
    // Read afresh for each note, so the label must outlive this object.
    const QLabel& FLabel;
};

class HeldInput : public GameFlow {
protected:
    void SetUp() override
    {
        GameFlow::SetUp();
        GameSkin("default", 3);
        Start();
        // Set after Start, so that the opening reveal has run through. From here on falls and
        // reveals stand still until a test calls Tick or PassTime.
        Services.HoldTime = true;
    }

    // As the window system activates a window.
    void ActivateSpontaneously()
    {
        QEvent activation(QEvent::WindowActivate);
        // sendEvent would clear this mark, so the event goes through notify, which leaves it as
        // set.
        QSpontaneKeyEvent::setSpontaneous(&activation);
        QCoreApplication::instance()->notify(&Window(), &activation);
    }

    // A group of three at the bottom of column 0 under eleven bricks, which
    // fall three rows.
    void GroupOfThreeUnderEleven()
    {
        OneColourField();
        for (const int row : {11, 12, 13})
            Board().SetCell(0, row, 2);
        // Brings the canvas in line with the cells just set, so that the frames of the fall start
        // from this field.
        Window().FormPaint();
    }
};

TEST_F(HeldInput, ClicksKeysAndActivationsDuringAPressWaitForItsFallsAndScoreInOrder)
{
    GroupOfThreeUnderEleven();
    TDelivered delivered({&Window(), Windows().HiddenForm().PaintBox1}, *Window().Score);
    Windows().HiddenForm().show();
    Click(CellPoint(0, 13));
    Type(Qt::Key_NumberSign);
    ActivateSpontaneously();
    QTest::mouseClick(Windows().HiddenForm().PaintBox1, Qt::LeftButton, {}, QPoint(2, 2));
    Type(Qt::Key_Escape);
    // Even the release belonging to the press has to wait; of the click, the press alone has come
    // through.
    EXPECT_TRUE(delivered.Log.size() == 1 && delivered.Log[0] == "TForm4 press, showing ''") << "only the press";
    EXPECT_TRUE(Window().isVisible());
    EXPECT_FALSE(Windows().Form3().isVisible());
    Services.PassTime();
    // The 4 is the score of three bricks, 2 * 2. Every entry after the press shows it, so none was
    // delivered before the falls and the score were done.
    EXPECT_EQ(delivered.Log, (std::vector<std::string>{
                                 "TForm4 press, showing ''", "TForm4 release, showing '4'", "TForm4 key #, showing '4'",
                                 "TForm4 activate, showing '4'", "TPaintBox press, showing '4'",
                                 "TPaintBox release, showing '4'", "TForm4 key \x1B, showing '4'"}));
    EXPECT_TRUE(Windows().Form3().isVisible()) << "# opened the tables";
    EXPECT_FALSE(Window().isVisible()) << "Escape came last and quit";
}

// The frames and pauses of the falls: three passes that move, a frame's wait
// after each; a paint meanwhile shows the canvas as it stands.
TEST_F(HeldInput, APaintDuringTheFallsShowsTheFieldAsFarAsItHasFallen)
{
    GroupOfThreeUnderEleven();
    Services.Pauses.clear();
    Click(CellPoint(0, 13));
    // The board settles at once and the picture follows row by row, so cells and pixels disagree
    // until time passes.
    EXPECT_EQ(Board().Cell(0, 13), 1) << "the field has settled";
    EXPECT_EQ(Shown(CellPoint(0, 13)), QColor(60, 60, 60)) << "the first frame has the gap still at the bottom";
    EXPECT_EQ(Shown(CellPoint(0, 0)), QColor(60, 60, 60));
    // After the first of three steps the eleven bricks have moved from rows 0 to 10 to rows 1 to
    // 11. Rows 0, 12 and 13 show the grey of Grid.bmp.
    EXPECT_EQ(Shown(CellPoint(0, 1)), BrickColours[1]);
    const QRect field(FieldLeft, FieldTop, 200, 140);
    EXPECT_EQ(Window().grab(field).toImage().convertToFormat(QImage::Format_RGB32),
              Window().WindowCanvas().Image().copy(field));
    Services.PassTime();
    EXPECT_EQ(Services.Pauses, (std::vector<int>{16, 16, 16}));
    EXPECT_EQ(Shown(CellPoint(0, 13)), BrickColours[1]);
    // At the end the bricks fill rows 3 to 13, which leaves row 2 as the lowest empty one.
    EXPECT_EQ(Shown(CellPoint(0, 2)), QColor(60, 60, 60));
}

// Space comes after the closings of the cleared field, the next field's
// reveal, the note and the new level.
TEST_F(HeldInput, AKeyDuringTheLastPressOfALevelWaitsForTheRevealAndTheNewLevel)
{
    TDelivered delivered({&Window()}, *Window().Level);
    OneColourField();
    Click(CellPoint(4, 4));
    Type(Qt::Key_Space);
    // Advances step by step to the moment the level changes. The check of Due ends the loop if
    // nothing is left to run, so a level that fails to count up cannot hang the test.
    while (Services.Due() > 0 && Window().Level->text() == "1")
        Services.Tick();
    EXPECT_EQ(Window().Level->text(), "2");
    // The new level is already shown, yet the key still waits; it arrives once the remaining steps
    // are done.
    EXPECT_EQ(delivered.Log, (std::vector<std::string>{"TForm4 press, showing '1'"}));
    Services.PassTime();
    EXPECT_EQ(delivered.Log.back(), "TForm4 key  , showing '2'");
}

// The mini-game's falls hold the main window's input too.
TEST_F(HeldInput, AKeyDuringTheMiniGamesFallsWaitsForItsScore)
{
    THiddenForm& mini = Windows().HiddenForm();
    mini.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mini));
    TDelivered delivered({&Window()}, *mini.Score);
    // Two bricks of colour 1 at the bottom left, the rest alternating: (2, 13) gets 2 + 15 % 2 = 3
    // and (2, 12) gets 2. That pair is the one group that can be removed, and it scores 1.
    FillField(mini.Board(), [](int column, int row) { return column < 2 && row == 13 ? 1 : 2 + (column + row) % 2; });
    mini.FormPaint();
    const TPoint origin = TMiniBoard::CellOrigin(0, 13, 22);
    // Half of the 22 given to CellOrigin is added to both coordinates, so the click lands inside
    // the cell.
    QTest::mouseClick(mini.PaintBox1, Qt::LeftButton, {}, QPoint(origin.X + 11, origin.Y + 11));
    Type(Qt::Key_Space);
    EXPECT_TRUE(delivered.Log.empty());
    Services.PassTime();
    EXPECT_EQ(delivered.Log, (std::vector<std::string>{"TForm4 key  , showing '1'"}));
}

}

namespace {

// A main window without the other windows, as a test or a new window builds
// it: every hand-off goes to signals nobody listens to.
TEST_F(GameFlow, AMainWindowBuiltAlonePlaysToGameOverAndItsButtonsStillAnswer)
{
    GameSkin("default", 3).Picture("gameover.bmp", Solid(90, 30, Qt::red));
    // Start is not called here, so the fixture has no windows and its helpers for clicking and
    // reading cannot be used; the events go to this window directly.
    TForm4 window(Services, CurrentFolders());
    window.show();
    int aboutWanted = 0;
    // Counts the requests, since with no About box connected the signal is the one sign that the
    // button answered.
    QObject::connect(&window, &TForm4::AboutBoxWanted, [&aboutWanted] { ++aboutWanted; });
    FillField(window.Board(), Chequered);
    window.Board().SetCell(0, 0, 3);
    window.Board().SetCell(1, 0, 3);
    QTest::mouseClick(&window, Qt::LeftButton, {}, CellPoint(0, 0));
    EXPECT_EQ(window.Score->text(), "1");
    EXPECT_TRUE(Messages.empty()) << "the note picture loaded; no window showed it";
    QTest::mouseClick(&window, Qt::LeftButton, {}, About);
    EXPECT_EQ(aboutWanted, 1);
    QTest::mouseClick(&window, Qt::LeftButton, {}, NewGame);
    EXPECT_EQ(window.Level->text(), "1");
}

}
