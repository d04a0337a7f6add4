#include "rules/TGame.h"

#include "rules/Exception.h"

void TGame::StartFirstGame()
{
    FBoard.Fill(FView.ColourCount());
    FBoard.ResetScore();
    FLevel = 1;
    FView.SetCaption(nlLevel, "1");
    FGameOver = false;
}

void TGame::FieldPress(int x, int y)
{
    if (FGameOver)
        return;
    FPlayer.Play(FBoard.ClickAt(FCanvas, x, y), [this] { PressSettled(); });
}

void TGame::PressSettled()
{
    if (FBoard.LastScore() > 0)
        FView.PlaySound(gsRemove);
    FView.SetCaption(nlScore, std::to_string(FBoard.Score()));
    FView.DrawNumberLabel(nlScore);
    if (FBoard.HasMoves())
        return;
    if (FBoard.Removed() == TBoard::FieldCells)
        NextLevel();
    else
        GameOver();
}

// The new field is revealed before anything else happens.
void TGame::NextLevel()
{
    FBoard.Fill(FView.ColourCount());
    FPlayer.Play(FBoard.DrawLevelStart(FCanvas), [this] { LevelRevealed(); });
}

void TGame::LevelRevealed()
{
    FView.PlaySound(gsNextLevel);
    FView.ShowNote("Next Level!", false);
    RecordLevelScore();
    ++FLevel;
    const std::exception_ptr failure = ApplyLevelActions(FLevel);
    FView.SetCaption(nlLevel, std::to_string(FLevel));
    FView.DrawNumberLabel(nlLevel);
    RethrowFailure(failure);
}

// The field stays as it is; presses on it are ignored until a new game.
void TGame::GameOver()
{
    FView.PlaySound(gsGameOver);
    FView.ShowNote("Game Over!", true);
    RecordLevelScore();
    FView.CheckHighScore({FBoard.Score(), FLevelScore[0], FLevelScore[1], FLevelScore[2]}, FLevel,
                         FView.ColourCount());
    FGameOver = true;
}

void TGame::RecordLevelScore()
{
    if (FLevel >= 1 && FLevel < 4)
        FLevelScore[static_cast<std::size_t>(FLevel - 1)] = FBoard.Score();
}

// The score area stays empty until the first press on the field.
void TGame::NewGame()
{
    FView.PlaySound(gsNewGame);
    FBoard.Fill(FView.ColourCount());
    FBoard.ResetScore();
    FView.SetCaption(nlScore, "");
    FLevel = 1;
    const std::exception_ptr failure = ApplyLevelActions(1);
    FView.SetCaption(nlLevel, "1");
    FPlayer.Play(FBoard.DrawLevelStart(FCanvas), [this, failure] {
        FGameOver = false;
        FLevelScore = {};
        FView.DrawNumberLabel(nlLevel);
        FView.DrawNumberLabel(nlScore);
        RethrowFailure(failure);
    });
}

// A broken level action of the skin must not leave a level half begun: the
// level begins in full, and then its error goes on to the exception display.
std::exception_ptr TGame::ApplyLevelActions(std::int32_t level)
{
    try {
        FView.ApplyLevelActions(level);
    } catch (const Exception&) {
        return std::current_exception();
    }
    return nullptr;
}

void TGame::RethrowFailure(const std::exception_ptr& failure)
{
    if (failure)
        std::rethrow_exception(failure);
}

void TGame::CycleColours()
{
    FView.PlaySound(gsCycle);
    FBoard.CycleColours();
    FBoard.Draw(FCanvas);
}
