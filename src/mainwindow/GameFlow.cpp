#include "mainwindow/newMain.h"

#include "app/Forms.h"
#include "highscores/HiScore.h"
#include "highscores/HighScoreTables.h"
#include "highscores/TGameResult.h"
#include "mainwindow/Mess.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/Application.h"
#include "platform/WavePlayer.h"
#include "skins/About.h"

#include <QGuiApplication>
#include <QLabel>
#include <QWindow>

void TForm4::FormMouseDown(int x, int y)
{
    for (TSkinButton* button : {&FAboutButton, &FNewGameButton, &FMinimizeButton, &FCloseButton, &FHighScoreButton})
        if (button->Hit(x, y)) {
            FPressedButton = button;
            button->Draw(FCanvas, 1);
            FCanvas.Flush();
            return;
        }
    if (OnField(x, y)) {
        if (!FGameOver)
            FieldPress(x, y);
        return;
    }
    StartDrag(x, y);
}

bool TForm4::OnField(int x, int y) const
{
    return FGridBitmap && x > FBoardLeft && y > FBoardTop && x < FBoardLeft + FGridBitmap->Width()
        && y < FBoardTop + FGridBitmap->Height();
}

void TForm4::FieldPress(int x, int y)
{
    FBoard.ClickAt(FCanvas, x, y);
    if (FBoard.LastScore() > 0)
        WavePlayer::PlayAsync(FRemoveSound.get());
    Score->setText(QString::number(FBoard.Score()));
    DrawNumberLabel(Score);
    if (FBoard.HasMoves())
        return;
    if (FBoard.Removed() == TBoard::FieldCells)
        NextLevel();
    else
        GameOver();
}

void TForm4::NextLevel()
{
    FBoard.Fill(FColourCount);
    FBoard.DrawLevelStart(FCanvas);
    WavePlayer::PlayAsync(FNextLevelSound.get());
    ShowNote("Next Level!", false);
    RecordLevelScore();
    ++FLevel;
    ApplyLevelActions(FLevel);
    Level->setText(QString::number(FLevel));
    DrawNumberLabel(Level);
}

void TForm4::GameOver()
{
    WavePlayer::PlayAsync(FGameOverSound.get());
    ShowNote("Game Over!", true);
    RecordLevelScore();
    const TGameResult result{FBoard.Score(), FLevelScore[0], FLevelScore[1], FLevelScore[2]};
    Forms().Form3->CheckHighScore(result, FLevel, FColourCount);
    FGameOver = true;
}

void TForm4::RecordLevelScore()
{
    if (FLevel >= 1 && FLevel < 4)
        FLevelScore[static_cast<std::size_t>(FLevel - 1)] = FBoard.Score();
}

void TForm4::NewGame()
{
    WavePlayer::PlayAsync(FNewGameSound.get());
    FBoard.Fill(FColourCount);
    FBoard.ResetScore();
    Score->clear();
    FLevel = 1;
    ApplyLevelActions(1);
    Level->setText(QStringLiteral("1"));
    FBoard.DrawLevelStart(FCanvas);
    FGameOver = false;
    FLevelScore = {};
    DrawNumberLabel(Level);
    DrawNumberLabel(Score);
}

void TForm4::StartDrag(int x, int y)
{
    FDragX = x;
    FDragY = y;
    // Wayland does not let a program place its own window: the compositor moves it.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) && windowHandle()) {
        windowHandle()->startSystemMove();
        return;
    }
    FOnMouseMove = &TForm4::FormMouseMove;
}

void TForm4::FormMouseMove(int x, int y)
{
    move(pos() + QPoint(x - FDragX, y - FDragY));
}

void TForm4::FormMouseUp(int x, int y)
{
    if (FPressedButton) {
        TSkinButton* button = FPressedButton;
        if (button->Hit(x, y))
            RunButtonAction(button);
        button->Draw(FCanvas, 0);
        FCanvas.Flush();
        FPressedButton = nullptr;
    }
    FOnMouseMove = nullptr;
}

void TForm4::RunButtonAction(const TSkinButton* button)
{
    if (button == &FAboutButton) {
        Forms().Form2->FCurrentSkin = FSkinFolder;
        ShowAbout();
    } else if (button == &FCloseButton) {
        Quit();
    } else if (button == &FMinimizeButton) {
        Application::Minimize();
    } else if (button == &FHighScoreButton) {
        ShowHighScores();
    } else if (button == &FNewGameButton) {
        NewGame();
    }
}

void TForm4::ShowAbout()
{
    Forms().Form2->show();
    Forms().Form2->activateWindow();
}

void TForm4::ShowHighScores()
{
    Forms().Form3->show();
    ReadTables(FColourCount);
    Forms().Form3->ShowTables(FColourCount);
    Forms().Form3->activateWindow();
}

void TForm4::Quit()
{
    hide();
    WavePlayer::PlaySync(FQuitSound.get());
    close();
}

void TForm4::FormKeyPress(char key)
{
    switch (key) {
    case '?':
    case '!':
        ShowAbout();
        break;
    case '#':
        ShowHighScores();
        break;
    case 27:
        Quit();
        break;
    case 26:
        Application::Minimize();
        break;
    case ' ':
        WavePlayer::PlayAsync(FCycleSound.get());
        FBoard.CycleColours();
        FBoard.Draw(FCanvas);
        break;
    default:
        break;
    }
}

void TForm4::FormActivate()
{
    const TForm2* about = Forms().Form2;
    if (about == nullptr)
        return;
    if (const auto skin = about->SelectedSkin()) {
        LoadSkin(*skin, false);
        FormPaint();
    }
}

void TForm4::ShowNote(const std::string& message, bool gameOver)
{
    const std::string picture = gameOver ? "gameover.bmp" : "nxtlevel.bmp";
    const std::string own = FSkinFolder + "\\" + picture;
    // Without a base skin the skin's own name stands, and fails to load.
    const bool fromBase = !FileExists(own) && !FBaseSkinFolder.empty();
    try {
        Forms().Note->LoadPicture(fromBase ? FBaseSkinFolder + "\\" + picture : own);
        Forms().Note->ShowNote();
    } catch (const Exception&) {
        ShowMessage(message);
    }
}
