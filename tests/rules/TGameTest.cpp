/*
 * Plays TGame against fakes and checks what the player would hear and see, and in which order,
 * along with score, level and game-over state. RecordingView and LoggingPlayer write to one shared
 * log, so a test sets cells, presses or starts a game and compares the log with the expected
 * sequence. TGameTest uses a player that runs animations to their end inside the call; TGameSteps
 * holds them back and steps through their frames, which shows what waits for the last one. Both
 * fixtures clear the log after StartFirstGame, so a test sees just what its own actions caused.
 */
#include "rules/TGame.h"

#include "rules/Exception.h"
#include "support/AnimationPlayers.h"
#include "support/FieldFill.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int Cell = 10;
// A group of n bricks scores (n - 1) squared: two give 1 point, three give 4. The whole field as
// one group therefore gives this number.
constexpr int ClearingPoints = (TBoard::FieldCells - 1) * (TBoard::FieldCells - 1);

class TenPixelBricks : public IImageList {
public:
    int Width() const override { return Cell; }
    int Height() const override { return Cell; }
    int Count() const override { return 4; }
};

// One log for what the window is asked and for the pauses of the board's
// animations, so that the order of both shows; the pauses of one fall or
// reveal count as one entry.
using TLog = std::vector<std::string>;

class NullCanvas : public ICanvas {
public:
    void CopyRect(const TRect&, const IBitmap&, const TRect&) override {}
    void DrawImage(const IImageList&, int, int, int) override {}
    void FillRect(const TRect&, TColor) override {}
    void Flush() override {}
};

class LoggingPlayer : public TPlayAtOnce {
public:
    explicit LoggingPlayer(TLog& log)
    {
        OnPause = [&log](int) {
            // A run of pauses leaves one entry, whatever its number of frames. Another entry in
            // between starts a new run, which keeps a fall and a later reveal apart.
            if (log.empty() || log.back() != "pauses")
                log.push_back("pauses");
        };
    }
};

class RecordingView : public IGameView {
public:
    explicit RecordingView(TLog& log) : FLog(log) {}

    int ColourCount() const override { return 3; }
    void PlaySound(TGameSound sound) override
    {
        // Indexed by the value of the sound, so the names must stand in the order of TGameSound's
        // enumerators; a new sound needs a name here too.
        static const char* const names[] = {"remove", "new game", "next level", "game over", "cycle"};
        FLog.push_back(std::string("sound ") + names[sound]);
    }
    void SetCaption(TNumberLabel label, const std::string& caption) override
    {
        FLog.push_back(Name(label) + " caption '" + caption + "'");
    }
    void DrawNumberLabel(TNumberLabel label) override { FLog.push_back("draw " + Name(label)); }
    void ShowNote(const std::string& message, bool gameOver) override
    {
        FLog.push_back("note " + message + (gameOver ? " (game over)" : ""));
    }
    // A level in BrokenLevel fails as a skin's bad MOVE number does.
    void ApplyLevelActions(std::int32_t level) override
    {
        // Logged before the throw, so that the log shows the call even for the level that fails.
        FLog.push_back("level actions " + std::to_string(level));
        if (level == BrokenLevel)
            throw Exception("'1x' is not a valid integer value");
    }
    void CheckHighScore(const TGameResult& result, std::int32_t level, int colourCount) override
    {
        Results.push_back(result);
        FLog.push_back("check high score, level " + std::to_string(level) + ", colours "
                       + std::to_string(colourCount));
    }

    std::vector<TGameResult> Results;
    // Levels start at 1, so 0 makes no level fail.
    std::int32_t BrokenLevel = 0;

private:
    static std::string Name(TNumberLabel label) { return label == nlScore ? "score" : "level"; }
    TLog& FLog;
};

class TGameTest : public testing::Test {
protected:
    TGameTest()
    {
        game.Board().SetGraphics(nullptr, &bricks, 0, 0, 0, 0);
        game.StartFirstGame();
        // StartFirstGame has logged the level caption, which the tests of this fixture don't
        // expect.
        log.clear();
    }

    // The extra pixel puts the point inside the cell: column 3 gives x = 31, which lies in 30 to
    // 39. This relies on bricks of Cell pixels and a field that starts at 0, 0.
    void Press(int column, int row) { game.FieldPress(column * Cell + 1, row * Cell + 1); }

    void SetEveryCell(std::uint8_t colour)
    {
        FillField(game.Board(), AllOf(colour));
    }

    // One press clears the whole field.
    void ClearLevel()
    {
        // With one colour everywhere the whole field is one group, so the place of the press
        // doesn't matter.
        SetEveryCell(1);
        Press(3, 3);
    }

    // Alternating colours with one pair at the top left: one move worth a
    // point, then none, with bricks left.
    void EndWithOnePoint()
    {
        FillField(game.Board(), Chequered);
        // The pair's colour must differ from its neighbours' for it to be worth just one point.
        // Nothing lies above the top row, so nothing falls and no pauses are logged.
        game.Board().SetCell(0, 0, 3);
        game.Board().SetCell(1, 0, 3);
        Press(0, 0);
    }

    // The order matters: player and view hold references to log, and game is given the four
    // objects before it, so each is built after what it uses and destroyed before it.
    TLog log;
    TenPixelBricks bricks;
    NullCanvas canvas;
    LoggingPlayer player{log};
    TRandomSource random;
    RecordingView view{log};
    TGame game{view, canvas, player, random};
};

TEST(TGameStart, TheFirstFieldIsLevelOneWithTheLevelCaptionAndNothingDrawn)
{
    // Builds its own game because the fixture throws away what StartFirstGame logs. The single
    // entry shows that the first field comes without a reveal, a sound or level actions.
    TLog log;
    NullCanvas canvas;
    LoggingPlayer player(log);
    TRandomSource random;
    RecordingView view(log);
    TGame game(view, canvas, player, random);
    game.StartFirstGame();
    EXPECT_EQ(log, TLog{"level caption '1'"});
    EXPECT_EQ(game.Level(), 1);
    EXPECT_FALSE(game.IsGameOver());
    EXPECT_EQ(game.Board().ColourCount(), 3);
    EXPECT_EQ(game.Board().Removed(), 0);
}

TEST_F(TGameTest, APressShowsTheScoreEvenWhenNothingWasRemoved)
{
    // A brick with no neighbour of its colour removes nothing, yet the score is shown. The pair in
    // row 13 has bricks above it that fall, hence the pauses before the sound.
    SetEveryCell(2);
    game.Board().SetCell(5, 5, 1);
    Press(5, 5);
    EXPECT_EQ(log, (TLog{"score caption '0'", "draw score"}));
    log.clear();
    game.Board().SetCell(0, 13, 3);
    game.Board().SetCell(1, 13, 3);
    Press(0, 13);
    EXPECT_EQ(log, (TLog{"pauses", "sound remove", "score caption '1'", "draw score"}));
}

TEST_F(TGameTest, AClearedFieldRevealsTheNextOneBeforeTheSoundTheNoteAndTheNewLevel)
{
    ClearLevel();
    // The first pauses belong to the press, the second to the reveal of the next field. The score
    // is shown between them, and the entries of the new level come only after the reveal.
    EXPECT_EQ(log, (TLog{"pauses", "sound remove", "score caption '" + std::to_string(ClearingPoints) + "'",
                         "draw score",
                         "pauses", "sound next level", "note Next Level!", "level actions 2", "level caption '2'",
                         "draw level"}));
    EXPECT_EQ(game.Level(), 2);
    EXPECT_EQ(game.Board().Removed(), 0);
    EXPECT_EQ(game.Board().Score(), ClearingPoints) << "the score carries over";
}

TEST_F(TGameTest, GameOverHandsTheResultOnAndFreezesTheField)
{
    EndWithOnePoint();
    EXPECT_EQ(log, (TLog{"sound remove", "score caption '1'", "draw score", "sound game over",
                         "note Game Over! (game over)", "check high score, level 1, colours 3"}));
    ASSERT_EQ(view.Results.size(), 1u);
    EXPECT_EQ(view.Results[0].Total, 1);
    EXPECT_EQ(view.Results[0].Level1, 1);
    EXPECT_TRUE(game.IsGameOver());

    log.clear();
    // A pair that would score in a running game. After the game over not even the score is shown,
    // as it is for a press that removes nothing.
    game.Board().SetCell(10, 13, 3);
    game.Board().SetCell(11, 13, 3);
    Press(10, 13);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(game.Board().Cell(10, 13), 3) << "the field ignores presses";
}

struct TLevelCase {
    int LevelsCleared;
    TGameResult Expected;
};

class LevelScores : public TGameTest, public testing::WithParamInterface<TLevelCase> {};

// Each level score is the running game score at the end of that level; the
// game over ends its level too.
TEST_P(LevelScores, AreTheRunningScoreAtTheEndOfLevelsOneToThree)
{
    const TLevelCase& c = GetParam();
    // Each pass fills the newly dealt field again, so every cleared level adds exactly P points.
    for (int level = 0; level < c.LevelsCleared; ++level)
        ClearLevel();
    EndWithOnePoint();
    ASSERT_EQ(view.Results.size(), 1u);
    const TGameResult& result = view.Results[0];
    EXPECT_EQ(result.Total, c.Expected.Total);
    EXPECT_EQ(result.Level1, c.Expected.Level1);
    EXPECT_EQ(result.Level2, c.Expected.Level2);
    EXPECT_EQ(result.Level3, c.Expected.Level3);
    EXPECT_EQ(log.back(), "check high score, level " + std::to_string(c.LevelsCleared + 1) + ", colours 3");
}

constexpr int P = ClearingPoints;
// Expected holds the total, then the scores of levels one to three. After one cleared level the
// game over comes in level 2, so Level2 is P + 1, the same as the total, and Level3 stays 0. After
// four it comes in level 5, and only the total holds the points of levels 4 and 5.
INSTANTIATE_TEST_SUITE_P(GameOverInLevel, LevelScores,
                         testing::Values(TLevelCase{0, {1, 1, 0, 0}}, TLevelCase{1, {P + 1, P, P + 1, 0}},
                                         TLevelCase{2, {2 * P + 1, P, 2 * P, 2 * P + 1}},
                                         TLevelCase{4, {4 * P + 1, P, 2 * P, 3 * P}}));

TEST_F(TGameTest, ANewGameStartsLevelOneWithAnEmptyScoreInItsOrder)
{
    ClearLevel();
    EndWithOnePoint();
    log.clear();
    game.NewGame();
    // The level actions and both captions come before the reveal, the two drawings after it. The
    // score caption is emptied, not set to '0'.
    EXPECT_EQ(log, (TLog{"sound new game", "score caption ''", "level actions 1", "level caption '1'", "pauses",
                         "draw level", "draw score"}));
    EXPECT_EQ(game.Level(), 1);
    EXPECT_FALSE(game.IsGameOver());
    EXPECT_EQ(game.Board().Score(), 0);
    EXPECT_EQ(game.Board().Removed(), 0);
}

TEST_F(TGameTest, ABrokenLevelOneActionStillStartsTheNewGameAfterGameOver)
{
    ClearLevel();
    EndWithOnePoint();
    view.BrokenLevel = 1;
    log.clear();
    EXPECT_THROW(game.NewGame(), Exception) << "the error still reaches the exception display";
    // The log is the same as without the error, so the exception leaves NewGame only after these
    // steps are done.
    EXPECT_EQ(log, (TLog{"sound new game", "score caption ''", "level actions 1", "level caption '1'", "pauses",
                         "draw level", "draw score"}));
    EXPECT_FALSE(game.IsGameOver());
    EXPECT_EQ(game.Level(), 1);
    EXPECT_EQ(game.Board().Score(), 0);
    EXPECT_EQ(game.Board().Removed(), 0);
    log.clear();
    game.Board().SetCell(0, 13, 3);
    game.Board().SetCell(1, 13, 3);
    Press(0, 13);
    // Entry 0 is the pauses of the fall.
    EXPECT_EQ(log.at(1), "sound remove") << "the field takes presses again";
}

TEST_F(TGameTest, ABrokenLevelActionStillCountsTheLevelUpAndShowsIt)
{
    view.BrokenLevel = 2;
    // The error comes out through the press, but the caption and the drawing that follow the level
    // actions still take place.
    EXPECT_THROW(ClearLevel(), Exception);
    EXPECT_EQ(game.Level(), 2);
    const TLog end(log.end() - 3, log.end());
    EXPECT_EQ(end, (TLog{"level actions 2", "level caption '2'", "draw level"}));
    // Playing on shows that the score of level 1 was recorded in spite of the error.
    ClearLevel();
    EXPECT_EQ(game.Level(), 3);
    EndWithOnePoint();
    ASSERT_EQ(view.Results.size(), 1u);
    EXPECT_EQ(view.Results[0].Level1, ClearingPoints);
    EXPECT_EQ(view.Results[0].Level2, 2 * ClearingPoints);
}

TEST_F(TGameTest, ANewGameForgetsTheLevelScoresOfTheGameBefore)
{
    ClearLevel();
    ClearLevel();
    EndWithOnePoint();
    game.NewGame();
    EndWithOnePoint();
    // The second game ends in level 1, so a Level2 or Level3 other than 0 would be left from the
    // first, which had 2 * P and 2 * P + 1 there.
    ASSERT_EQ(view.Results.size(), 2u);
    EXPECT_EQ(view.Results[1].Total, 1);
    EXPECT_EQ(view.Results[1].Level1, 1);
    EXPECT_EQ(view.Results[1].Level2, 0);
    EXPECT_EQ(view.Results[1].Level3, 0);
}

TEST_F(TGameTest, SpaceAfterGameOverStillCyclesTheColours)
{
    EndWithOnePoint();
    log.clear();
    const std::uint8_t before = game.Board().Cell(5, 5);
    game.CycleColours();
    EXPECT_EQ(log, TLog{"sound cycle"});
    // Colours go round: 1 to 2, 2 to 3, 3 to 1.
    EXPECT_EQ(game.Board().Cell(5, 5), before % 3 + 1);
}

// The animations held back and played frame by frame: what a press, a level
// start and a new game lead to waits for their last frame.
class TGameSteps : public testing::Test {
protected:
    TGameSteps()
    {
        game.Board().SetGraphics(nullptr, &bricks, 0, 0, 0, 0);
        game.StartFirstGame();
        log.clear();
    }

    TLog log;
    TenPixelBricks bricks;
    NullCanvas canvas;
    TPlayByStep player;
    TRandomSource random{3};
    RecordingView view{log};
    TGame game{view, canvas, player, random};
};

// The ten bricks above a group of three fall three rows, a frame a row; then
// a pass that moves nothing, and the last redraw.
TEST_F(TGameSteps, APressIsScoredAtOnceAndShownOnlyAfterItsFalls)
{
    FillField(game.Board(), Chequered);
    for (const int row : {10, 11, 12})
        game.Board().SetCell(0, row, 3);
    // Pixel 125 is row 12, the lowest of the three; three bricks score 2 * 2 = 4. The board holds
    // the result at once, with rows 0 to 2 empty and the brick of row 0 in row 3, while the log
    // stays empty.
    game.FieldPress(5, 125);
    EXPECT_EQ(game.Board().Score(), 4);
    EXPECT_EQ(game.Board().Cell(0, 2), 0) << "settled at once";
    EXPECT_EQ(game.Board().Cell(0, 3), 1);
    for (int frame = 0; frame < 5; ++frame) {
        ASSERT_TRUE(player.Step());
        EXPECT_TRUE(log.empty()) << "frame " << frame;
    }
    EXPECT_EQ(player.Pauses, (std::vector<int>{16, 16, 16, 0, 0}));
    player.PlayAll();
    EXPECT_EQ(log, (TLog{"sound remove", "score caption '4'", "draw score"}));
}

TEST_F(TGameSteps, AClearedFieldsRevealPlaysBeforeTheLevelSoundTheNoteAndTheLevelActions)
{
    FillField(game.Board(), AllOf(1));
    game.FieldPress(35, 35);
    while (log.empty())
        ASSERT_TRUE(player.Step());
    // The pauses so far belong to the removal; without them the count below is of the reveal's
    // frames alone.
    player.Pauses.clear();
    EXPECT_EQ(log, (TLog{"sound remove", "score caption '" + std::to_string(ClearingPoints) + "'", "draw score"}));
    EXPECT_EQ(game.Board().Removed(), 0) << "the next field is dealt";
    // Stops at the first step that adds to the log. That all five entries are there then shows
    // that they come in one step.
    while (player.Playing() && log.size() == 3)
        ASSERT_TRUE(player.Step());
    EXPECT_GT(player.Pauses.size(), 1u) << "the reveal's frames came first";
    EXPECT_EQ(TLog(log.begin() + 3, log.end()), (TLog{"sound next level", "note Next Level!", "level actions 2",
                                                      "level caption '2'", "draw level"}));
}

TEST_F(TGameSteps, ANewGameShowsItsNumbersAfterItsReveal)
{
    game.NewGame();
    EXPECT_EQ(log, (TLog{"sound new game", "score caption ''", "level actions 1", "level caption '1'"}));
    player.PlayAll();
    EXPECT_EQ(TLog(log.begin() + 4, log.end()), (TLog{"draw level", "draw score"}));
}

TEST_F(TGameTest, TheColourCountMayChangeWithoutPointsOrWithoutMoves)
{
    // The count is locked only while there are both points and moves. The pair of colour 1 scores
    // a point and leaves a field of colour 2 with moves; the chequered field then has points but
    // no move.
    SetEveryCell(2);
    EXPECT_TRUE(game.MayChangeColours()) << "no points yet";
    game.Board().SetCell(0, 13, 1);
    game.Board().SetCell(1, 13, 1);
    Press(0, 13);
    EXPECT_FALSE(game.MayChangeColours()) << "points and moves left";
    EndWithOnePoint();
    EXPECT_TRUE(game.MayChangeColours()) << "no move left";
}

}
