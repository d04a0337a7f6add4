#include "rules/TMiniGame.h"

TMiniBoard TMiniGame::FirstField(TRandomSource& random)
{
    TMiniBoard field(random);
    field.Fill(ColourCount);
    return field;
}

void TMiniGame::Start()
{
    FBoard.Clear();
    FBoard.Fill(ColourCount);
    FLevel = 1;
}

void TMiniGame::Press(int x, int y)
{
    FAnimating = true;
    FPlayer.Play(FBoard.ClickAt(FView.PaintBox(), x, y), [this] { PressSettled(); });
}

void TMiniGame::Paint()
{
    FBoard.InvalidateAll();
    if (!FAnimating)
        FBoard.Draw(FView.PaintBox());
}

// The end test runs after every click, also one that removed nothing.
void TMiniGame::PressSettled()
{
    FAnimating = false;
    FBoard.Draw(FView.PaintBox());
    FView.ShowScore(std::to_string(FBoard.Score()));
    if (FBoard.HasMoves())
        return;
    if (FBoard.Removed() == TMiniBoard::FieldCells)
        NextLevel();
    else
        GameOver();
}

// The new field is on screen before the message; the score carries over.
void TMiniGame::NextLevel()
{
    FBoard.Fill(ColourCount);
    FBoard.Draw(FView.PaintBox());
    FView.ShowMessage("Next Level!");
    ++FLevel;
    FView.ShowLevel(std::to_string(FLevel));
}

// The old field stays on screen until the message is closed.
void TMiniGame::GameOver()
{
    FView.ShowMessage("Game Over! Score: " + std::to_string(FBoard.Score()));
    FBoard.Fill(ColourCount);
    FBoard.Draw(FView.PaintBox());
    FBoard.ResetScore();
    FView.ShowScore("0");
    FLevel = 1;
    FView.ShowLevel("1");
}
