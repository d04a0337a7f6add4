/*
 * Builds small skins in a temporary current folder, plants faults in them and compares what
 * CheckSkin returns, rendered as text, with the exact lines expected. Most tests start from
 * CleanSkin, which is meant to give no line of its own, so whatever is reported comes from what
 * the test changed. Two tables drive the parameterized tests: one fault per case, and errors in
 * places and level actions. The tests after them cover faults that need a setup of their own, the
 * shipped skins, and the program's command line with its output and exit code. Paths are relative,
 * so each fixture must enter its folder before a skin is written.
 */
#include "skins/SkinCheck.h"
#include "support/Fixtures.h"
#include "support/SkinFolder.h"
#include "support/TempFolder.h"

#include <QProcess>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The side of a brick in pixels. The field of 20 x 14 bricks is therefore 80 x 56, and the strip
// of SQUARES + 1 = 4 bricks is 16 wide. Expected texts below spell out sizes that follow from it,
// such as 81 x 56 and 18, so changing it means changing them too.
constexpr int Brick = 4;

// A complete small skin of 3 colours: background, bricks, a field picture of
// exactly the field's size, and the description with the extra text.
TSkinFolder CleanSkin(const std::string& description)
{
    TSkinFolder skin("skin");
    skin.Picture("bg.bmp", Solid(120, 80, Qt::darkBlue))
        .Picture("squares.bmp", SolidStrip({Qt::magenta, Qt::red, Qt::green, Qt::blue}, Brick, Brick))
        .Picture("Grid.bmp", Solid(20 * Brick, 14 * Brick, Qt::gray))
        .Description("[squares]\nINVISIBLE=$FF00FF\nSQUARES=3\n[images]\nGrid=10,10\n" + description);
    // The folder object is handed back so that a test can go on writing, replacing a picture or
    // the whole description before it runs the checker.
    return skin;
}

// Turns problems into their printed form, in the order CheckSkin gave them. With errorsOnly the
// warnings are dropped, for tests whose setup causes warnings that are not their subject. The
// prefix is fixed to "skin", whatever skin was checked.
std::vector<std::string> Lines(const std::vector<TSkinProblem>& problems, bool errorsOnly = false)
{
    std::vector<std::string> lines;
    for (const TSkinProblem& problem : problems)
        if (problem.Error || !errorsOnly)
            lines.push_back(problem.Text("skin"));
    return lines;
}

struct TFaultCase {
    // Describes the case in the failure message; it plays no part in the check.
    const char* Fault;
    // Text appended to the clean description, so it begins inside the [images] section.
    std::string Description;
    // Writes the extra files of the case, or is null when there are none. A plain function pointer
    // is enough because the lambdas in the table capture nothing.
    void (*Files)(TSkinFolder&);
    // The one line expected, complete with path, line number and severity.
    std::string Line;
};

class OneFault : public testing::TestWithParam<TFaultCase> {
protected:
    // Is constructed before the test body runs, so the relative folder "skin" is created inside
    // the temporary folder.
    TempCurrentFolder Folder;
};

// Compares the whole list rather than searching it: a fault that brings a second warning with it
// fails the test as well. That is why the case of the bad number also supplies Star.bmp, as
// otherwise the picture could be at fault too.
TEST_P(OneFault, PrintsItsLine)
{
    // The extra files are written after the clean ones and before the check, so a case can add to
    // or overwrite what CleanSkin made.
    TSkinFolder skin = CleanSkin(GetParam().Description);
    if (GetParam().Files)
        GetParam().Files(skin);
    const std::vector<std::string> lines = Lines(CheckSkin(CurrentFolders(), "skin"));
    EXPECT_EQ(lines, std::vector<std::string>{GetParam().Line}) << GetParam().Fault;
}

INSTANTIATE_TEST_SUITE_P(
    Skins, OneFault,
    testing::Values(
        TFaultCase{"a bad number", "Star=5,x\n", [](TSkinFolder& s) { s.Picture("Star.bmp", Solid(3, 3, Qt::yellow)); },
                   "skin/blokkari.ini:6: [images] Star: error: 'x' is not a valid integer value"},
        TFaultCase{"a list too short", "[entryfields]\nSCORE=1,2,3\n", nullptr,
                   "skin/blokkari.ini:7: [entryfields] SCORE: error: List index out of bounds (3)"},
        TFaultCase{"a missing picture", "ABOUT=1,1\n", nullptr,
                   "skin/blokkari.ini:6: [images] ABOUT: error: Cannot open file skin\\about.bmp"},
        TFaultCase{"a button of odd width", "CLOSE=1,1\n", [](TSkinFolder& s) { s.Picture("close.bmp", Solid(9, 4, Qt::red)); },
                   "skin/close.bmp: warning: an odd width: the released and the pressed look are not the same size"},
        TFaultCase{"a misspelt key", "MINIMISE=1,1\n", [](TSkinFolder& s) { s.Picture("MINIMISE.bmp", Solid(8, 4, Qt::red)); },
                   "skin/blokkari.ini:6: [images] MINIMISE: warning: is read as a decorative picture; did you mean MINIMIZE?"},
        TFaultCase{"an action on no picture", "[LEVEL_2]\nMOVE=Moon,1,1\n", nullptr,
                   "skin/blokkari.ini:7: [LEVEL_2] MOVE: warning: names the picture \"Moon\", which the skin does not have"},
        TFaultCase{"a missing sound", "[audio]\nREMOVE=pop.wav\n", nullptr,
                   "skin/blokkari.ini:7: [audio] REMOVE: warning: no such sound file: the game plays nothing"},
        TFaultCase{"a sound the game does not have", "[audio]\nCLICK=click.wav\n", nullptr,
                   "skin/blokkari.ini:7: [audio] CLICK: warning: names no sound of the game (LEVEL, GAMEOVER, REMOVE, "
                   "NEWGAME, CYCLE, STARTGAME, QUITGAME): it plays nothing"},
        TFaultCase{"a long quit sound", "[audio]\nQUITGAME=bye.wav\n", [](TSkinFolder& s) { s.Sound("bye.wav", 1500); },
                   "skin/blokkari.ini:7: [audio] QUITGAME: warning: plays 1500 ms: the game waits for the quit sound "
                   "before it closes"},
        TFaultCase{"a sound that is no wave", "[audio]\nCYCLE=cycle.wav\n",
                   [](TSkinFolder& s) { WriteText(s.File("cycle.wav"), "not a wave"); },
                   "skin/blokkari.ini:7: [audio] CYCLE: warning: not a wave file the game decodes: it plays nothing"},
        TFaultCase{"a broken button picture", "ABOUT=1,1\n", [](TSkinFolder& s) { WriteText(s.File("about.bmp"), "BM"); },
                   "skin/blokkari.ini:6: [images] ABOUT: error: Bitmap image is not valid"},
        TFaultCase{"a broken icon", "", [](TSkinFolder& s) { WriteText(s.File("sm_icon.bmp"), "BM"); },
                   "skin/sm_icon.bmp: warning: not a bitmap the game takes: the About box shows the empty icon"},
        TFaultCase{"an unused file", "", [](TSkinFolder& s) { WriteText(s.File("notes.txt"), "draft"); },
                   "skin/notes.txt: warning: not used by the skin"},
        TFaultCase{"an icon of another size", "", [](TSkinFolder& s) { s.Picture("sm_icon.bmp", Solid(16, 16, Qt::red)); },
                   "skin/sm_icon.bmp: warning: the icon is scaled to 32 x 16"},
        TFaultCase{"a base after the bricks", "[squares]\nBASE=skin\n", nullptr,
                   "skin/blokkari.ini:7: [squares] BASE: warning: comes after SQUARES, so it does not act on the bricks"}));

// A place whose right or bottom edge passes the integers, as the game meets it.
struct TPlaceCase {
    const char* Place;
    std::string Description;
    // Writes further files, or is null when Star.bmp and Big.bmp, which the test supplies to every
    // case, are enough.
    void (*Files)(TSkinFolder&);
    // The expected errors in the order reported; one fault can surface at more than one entry.
    std::vector<std::string> Errors;
};

class PastTheIntegers : public testing::TestWithParam<TPlaceCase> {
protected:
    TempCurrentFolder Folder;
};

// Star.bmp is 3 x 3 and Big.bmp 10 x 3, and the expected edges depend on these widths. Many cases
// leave one or both unused, which the checker warns about, so only errors are compared.
TEST_P(PastTheIntegers, IsAnErrorOfItsEntry)
{
    TSkinFolder skin = CleanSkin(GetParam().Description);
    skin.Picture("Star.bmp", Solid(3, 3, Qt::yellow)).Picture("Big.bmp", Solid(10, 3, Qt::yellow));
    if (GetParam().Files)
        GetParam().Files(skin);
    EXPECT_EQ(Lines(CheckSkin(CurrentFolders(), "skin"), true), GetParam().Errors) << GetParam().Place;
}

const std::string Range = "past the coordinates' range (-2147483648 to 2147483647): ";

// An edge is the position plus the size, and may exceed what an int holds. The button picture of 8
// x 4 holds two looks side by side, so its right edge is 2147483647 + 4 = 2147483651. The field
// adds its OFFSET to the place of Grid: 10 + 2147483600 + 80 = 2147483690. MOVE sets a place
// rather than adding to it: 2147483647 + 3 = 2147483650. In the case of the later level, Star fits
// at first (2147483640 + 3), but Big stays in place for the next game, so both the MOVE and the
// REPLACE fail with 2147483640 + 10.
INSTANTIATE_TEST_SUITE_P(
    Skins, PastTheIntegers,
    testing::Values(
        TPlaceCase{"a button", "ABOUT=2147483647,2147483647\n",
                   [](TSkinFolder& s) { s.Picture("about.bmp", Solid(8, 4, Qt::red)); },
                   {"skin/blokkari.ini:6: [images] ABOUT: error: puts the button " + Range
                    + "right edge 2147483651, bottom edge 2147483651"}},
        TPlaceCase{"a picture", "Star=2147483645,-5\n", nullptr,
                   {"skin/blokkari.ini:6: [images] Star: error: puts the picture " + Range + "right edge 2147483648"}},
        TPlaceCase{"the field offset", "[squares]\nOFFSET=2147483600,8\n", nullptr,
                   {"skin/blokkari.ini:7: [squares] OFFSET: error: puts the field " + Range + "right edge 2147483690"}},
        TPlaceCase{"a score field of a negative width", "[entryfields]\nSCORE=-2147483648,0,-1,10\n", nullptr,
                   {"skin/blokkari.ini:7: [entryfields] SCORE: error: puts the score field " + Range
                    + "right edge -2147483649"}},
        TPlaceCase{"a move", "Star=1,1\n[LEVEL_2]\nMOVE=Star,2147483647,0\n", nullptr,
                   {"skin/blokkari.ini:8: [LEVEL_2] MOVE: error: puts the picture " + Range + "right edge 2147483650"}},
        TPlaceCase{"a wider picture in place", "Star=2147483640,1\n[LEVEL_3]\nREPLACE=Star,Big\n", nullptr,
                   {"skin/blokkari.ini:8: [LEVEL_3] REPLACE: error: puts the picture " + Range
                    + "right edge 2147483650"}},
        TPlaceCase{"a move of a picture that a later level widens, as the next game meets it",
                   "Star=1,1\n[LEVEL_1]\nMOVE=Star,2147483640,1\n[LEVEL_2]\nREPLACE=Star,Big\n", nullptr,
                   {"skin/blokkari.ini:8: [LEVEL_1] MOVE: error: puts the picture " + Range + "right edge 2147483650",
                    "skin/blokkari.ini:10: [LEVEL_2] REPLACE: error: puts the picture " + Range
                        + "right edge 2147483650"}},
        TPlaceCase{"a replacing picture that is missing", "Star=1,1\n[LEVEL_2]\nREPLACE=Star,Gone\n", nullptr,
                   {"skin/blokkari.ini:8: [LEVEL_2] REPLACE: error: Cannot open file skin\\Gone.bmp"}},
        TPlaceCase{"a move to no number, met when its level begins", "Star=1,1\n[LEVEL_2]\nMOVE=Star,x,1\n", nullptr,
                   {"skin/blokkari.ini:8: [LEVEL_2] MOVE: error: 'x' is not a valid integer value"}}));

class SkinChecker : public testing::Test {
protected:
    TempCurrentFolder Folder;
};

TEST_F(SkinChecker, AFieldPictureOfTheWrongSizeOrWithTheSeeThroughColour)
{
    // One replaced picture causes both warnings: it is a pixel wider than the field's 80, and
    // magenta is the colour that INVISIBLE=$FF00FF names.
    CleanSkin("").Picture("Grid.bmp", Solid(20 * Brick + 1, 14 * Brick, Qt::magenta));
    EXPECT_EQ(Lines(CheckSkin(CurrentFolders(), "skin")),
              (std::vector<std::string>{"skin/Grid.bmp: warning: the field picture is 81 x 56, the field with its "
                                        "OFFSET 80 x 56",
                                        "skin/Grid.bmp: warning: the field picture holds the see-through colour, which "
                                        "shows through the field"}));
}

TEST_F(SkinChecker, BricksThatDoNotDivideAndAMissingSquaresEntry)
{
    // The width is 4 * 4 + 2 = 18, which leaves 2 pixels over when divided among the 4 bricks of
    // the strip.
    CleanSkin("").Picture("squares.bmp", Solid(4 * Brick + 2, Brick, Qt::red));
    EXPECT_EQ(Lines(CheckSkin(CurrentFolders(), "skin")),
              std::vector<std::string>{"skin/squares.bmp: warning: its width 18 is not a multiple of SQUARES + 1 (4)"});
    // This skin has no [squares] section at all, so the error can point to no line, and it is
    // expected to be the sole problem reported.
    TSkinFolder("first").Picture("bg.bmp", Solid(10, 10, Qt::blue)).Description("[images]\n");
    const std::vector<TSkinProblem> problems = CheckSkin(CurrentFolders(), "first");
    // Stops the test here if the list is empty, as the next lines read its first element.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(problems[0].Error);
    EXPECT_EQ(problems[0].Text("first"), "first/blokkari.ini: error: The skin \"first\" cannot be used: its blokkari.ini "
                                         "has no SQUARES entry in section [squares]");
}

TEST_F(SkinChecker, AMissingBaseSkin)
{
    CleanSkin("").Description("[squares]\nBASE=gone\nSQUARES=3\n[images]\nGrid=10,10\n");
    EXPECT_EQ(Lines(CheckSkin(CurrentFolders(), "skin")),
              std::vector<std::string>{"skin/blokkari.ini:2: [squares] BASE: warning: the base skin \"gone\" is missing"});
}

// The game takes no base outside the program's folder, so a sound found only
// above it plays nothing.
TEST_F(SkinChecker, ASoundOnlyAboveTheProgramsFolderIsMissing)
{
    // The folder "game" becomes the current one before the skin is written, so the skin lies
    // inside it while up.wav lies one level above, just where BASE=.. points.
    std::filesystem::create_directory("game");
    std::filesystem::current_path("game");
    WriteWave("../up.wav", 100);
    CleanSkin("").Description("[squares]\nBASE=..\nSQUARES=3\n[images]\nGrid=10,10\n[audio]\nREMOVE=up.wav\n");
    const std::vector<std::string> lines = Lines(CheckSkin(CurrentFolders(), "skin"));
    // Looks for the one line among the others, since the base entry may be reported in its own
    // right.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "skin/blokkari.ini:7: [audio] REMOVE: warning: no such sound file: the game plays nothing"),
              lines.end());
}

TEST_F(SkinChecker, EveryFailingEntryIsReportedNotOnlyTheFirst)
{
    // Three entries fail independently: ABOUT and CLOSE have no picture file, and SIZE is not a
    // number. Warnings are left out of the count.
    CleanSkin("ABOUT=1,1\nCLOSE=2,2\n[entryfields]\nSIZE=big\n");
    const std::vector<TSkinProblem> problems = CheckSkin(CurrentFolders(), "skin");
    EXPECT_EQ(std::count_if(problems.begin(), problems.end(), [](const TSkinProblem& p) { return p.Error; }), 3);
}

TEST_F(SkinChecker, TheShippedSkinsCheckClean)
{
    // Copying a directory onto "." puts its contents there, so "default" and "night" become
    // folders directly below the current one. Warnings count here as well, so a shipped skin must
    // give no line at all.
    fs::copy(fs::path(BLOKKARI_SOURCE_DIR) / "skins", ".", fs::copy_options::recursive);
    for (const char* skin : {"default", "night"})
        EXPECT_EQ(Lines(CheckSkin(CurrentFolders(), skin)), std::vector<std::string>{}) << skin;
}

TEST_F(SkinChecker, TheCommandPrintsEveryProblemAndASummaryAndFailsOnAnError)
{
    CleanSkin("ABOUT=1,1\n");
    WriteText("skin/notes.txt", "draft");
    QProcess check;
    // The child process inherits the current folder, so the relative path leads to the skin just
    // written. The slash at the end of the argument must not show up in the output, where the
    // summary begins with "skin:".
    check.start(QStringLiteral(BLOKKARI_PROGRAM_DIR "/blokkari"), {QStringLiteral("--check-skin"), QStringLiteral("skin/")});
    // Also fails when the program could not be started, before its exit code and output are looked
    // at.
    ASSERT_TRUE(check.waitForFinished());
    EXPECT_EQ(check.exitCode(), 1);
    EXPECT_EQ(check.readAllStandardOutput().toStdString(),
              "skin/blokkari.ini:6: [images] ABOUT: error: Cannot open file skin\\about.bmp\n"
              "skin/notes.txt: warning: not used by the skin\n"
              "skin: 1 error, 1 warning\n");
    // Takes away both problems, the ABOUT entry and the unused file, so that the second run has
    // nothing to report and must exit with 0.
    WriteText("skin/blokkari.ini", "[squares]\nSQUARES=3\n[images]\nGrid=10,10\n");
    fs::remove("skin/notes.txt");
    // The same process object can be started again because the first run has finished.
    check.start(QStringLiteral(BLOKKARI_PROGRAM_DIR "/blokkari"), {QStringLiteral("--check-skin"), QStringLiteral("skin")});
    ASSERT_TRUE(check.waitForFinished());
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
}

}
