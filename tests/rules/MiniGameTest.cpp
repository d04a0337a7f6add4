#include "rules/TMiniGame.h"
#include "support/AnimationPlayers.h"
#include "support/FieldFill.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int Size = TMiniBoard::FieldSize;

// The mini-game's window as its game sees it: one log of the captions and
// messages, each message with the field the board held and whether the paint
// box showed it at that moment; polygons counted.
class RecordingWindow : public IMiniGameView, public IPaintBox, public IPenCanvas {
public:
    IPaintBox& PaintBox() override { return *this; }
    void ShowScore(const std::string& caption) override { Log.push_back("score " + caption); }
    void ShowLevel(const std::string& caption) override { Log.push_back("level " + caption); }
    void ShowMessage(const std::string& text) override
    {
        Log.push_back("message " + text);
        FieldAtMessage.push_back(Field());
        FieldShownAtMessage.push_back(ShowsTheField());
    }
    int Width() const override { return 314; }
    IPenCanvas& Canvas() override { return *this; }
    void SetPen(TColor, int) override {}
    void SetBrush(TColor) override {}
    void Polygon(const std::vector<TPoint>&) override { ++Polygons; }
    void Flush() override {}

    std::string Field() const
    {
        std::string field;
        for (int column = 0; column < Size; ++column)
            for (int row = 0; row < Size; ++row)
                field += static_cast<char>('0' + Board->Cell(column, row));
        return field;
    }

    bool ShowsTheField() const
    {
        for (int column = 0; column < Size; ++column)
            for (int row = 0; row < Size; ++row)
                if (Board->Shown(column, row) != Board->Cell(column, row))
                    return false;
        return true;
    }

    TMiniBoard* Board = nullptr;
    std::vector<std::string> Log;
    std::vector<std::string> FieldAtMessage;
    std::vector<bool> FieldShownAtMessage;
    int Polygons = 0;
};

class MiniGame : public testing::Test {
protected:
    MiniGame()
    {
        window.Board = &game.Board();
        game.Start();
    }

    template <typename Pattern>
    void SetField(Pattern pattern)
    {
        FillField(game.Board(), pattern);
        game.Paint();
        window.Log.clear();
    }

    void PressCell(int column, int row)
    {
        const TPoint origin = TMiniBoard::CellOrigin(column, row, 22);
        game.Press(origin.X + 11, origin.Y + 11);
    }

    RecordingWindow window;
    TPlayByStep player;
    TRandomSource random{11};
    TMiniGame game{window, player, random};
};

// The bricks above the pair fall one row per frame, then row 0 slides one
// column per frame; only then is the score shown.
TEST_F(MiniGame, TheScoreShowsAfterTheFallsAndSlidesHavePlayed)
{
    SetField([](int column, int row) { return column < 2 && row == 13 ? 1 : 2 + (column + row) % 2; });
    PressCell(0, 13);
    EXPECT_EQ(game.Board().Score(), 1) << "the press is scored at once";
    EXPECT_TRUE(window.Log.empty());
    player.PlayAll();
    // One fall pass, one that finds nothing, two slides, one that finds
    // nothing, the closing draw.
    EXPECT_EQ(player.Pauses, (std::vector<int>{16, 0, 16, 16, 0, 0}));
    EXPECT_EQ(window.Log, std::vector<std::string>{"score 1"});
    EXPECT_TRUE(window.ShowsTheField());
}

TEST_F(MiniGame, AClearedFieldShowsNextLevelOverTheNewFieldAndKeepsTheScore)
{
    SetField([](int, int) { return 3; });
    PressCell(4, 4);
    player.PlayAll();
    EXPECT_EQ(window.Log, (std::vector<std::string>{"score 38025", "message Next Level!", "level 2"}));
    EXPECT_EQ(window.FieldShownAtMessage, std::vector<bool>{true});
    EXPECT_EQ(game.Board().Removed(), 0);
    EXPECT_EQ(game.Board().Score(), 195 * 195);
    EXPECT_EQ(game.Level(), 2);
}

// Whatever the click hits, also nothing: the end test runs after every click.
TEST_F(MiniGame, GameOverTellsTheScoreOverTheOldFieldThenStartsAgainAtLevelOne)
{
    SetField([](int, int) { return 3; });
    PressCell(4, 4);
    player.PlayAll();
    SetField([](int column, int row) { return 1 + (column + row) % 2; });
    const std::string chequered = window.Field();
    game.Press(2, 2);
    player.PlayAll();
    EXPECT_EQ(window.Log, (std::vector<std::string>{"score 38025", "message Game Over! Score: 38025", "score 0",
                                                    "level 1"}));
    EXPECT_EQ(window.FieldAtMessage.back(), chequered);
    EXPECT_TRUE(window.FieldShownAtMessage.back());
    EXPECT_NE(window.Field(), chequered) << "a new field";
    EXPECT_TRUE(window.ShowsTheField());
    EXPECT_EQ(game.Level(), 1);
    EXPECT_EQ(game.Board().Score(), 0);
    EXPECT_EQ(game.Board().Removed(), 0);
}

// A repaint while the bricks move leaves the drawing to the next frame, which
// then draws every cell as that frame has it.
TEST_F(MiniGame, APaintDuringTheAnimationIsDrawnByItsNextFrame)
{
    SetField([](int column, int row) { return column < 2 && row == 13 ? 1 : 2 + (column + row) % 2; });
    PressCell(0, 13);
    ASSERT_TRUE(player.Step());
    window.Polygons = 0;
    game.Paint();
    EXPECT_EQ(window.Polygons, 0);
    ASSERT_TRUE(player.Step());
    EXPECT_EQ(window.Polygons, TMiniBoard::FieldCells);
    player.PlayAll();
    EXPECT_TRUE(window.ShowsTheField());
    window.Polygons = 0;
    game.Paint();
    EXPECT_EQ(window.Polygons, TMiniBoard::FieldCells) << "after the animation a paint draws at once";
}

}
