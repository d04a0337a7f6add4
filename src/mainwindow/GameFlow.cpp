/*
 * Turns mouse and key input into game moves, window actions and level changes. A press lands on a
 * button, the field or the bare window: FPressedButton carries a button from press to release,
 * where its action runs, and FOnMouseMove is set only while the window is dragged. A field press
 * goes to the board, and once no move is left it leads to the next level or the end of the game.
 */
#include "mainwindow/newMain.h"

#include "app/Forms.h"
#include "highscores/HiScore.h"
#include "rules/TGameResult.h"
#include "mainwindow/Mess.h"
#include "platform/Application.h"
#include "rules/Exception.h"
#include "platform/Services.h"
#include "platform/WavePlayer.h"
#include "about/About.h"
#include "skins/SkinSections.h"

#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QWindow>

void TForm4::FormMouseDown(int x, int y)
{
    // The buttons are tried before the field, so a button lying over the field gets the press.
    for (TSkinButton* button : {&FAboutButton, &FNewGameButton, &FMinimizeButton, &FCloseButton, &FHighScoreButton})
        if (button->Hit(x, y)) {
            FPressedButton = button;
            button->Draw(FCanvas, 1);
            FCanvas.Flush();
            return;
        }
    if (OnField(x, y)) {
        // After the game is over the field still swallows the press, so it neither plays nor
        // starts a drag.
        if (!FGameOver)
            FieldPress(x, y);
        return;
    }
    StartDrag(x, y);
}

bool TForm4::OnField(int x, int y) const
{
    if (!FGridBitmap)
        return false;
    // Wide sums: a skin may place the field anywhere.
    const std::int64_t right = std::int64_t{FBoardLeft} + FGridBitmap->Width();
    const std::int64_t bottom = std::int64_t{FBoardTop} + FGridBitmap->Height();
    // The bounds themselves are outside: a field at 10 that is 200 wide takes x from 11 to 209.
    return x > FBoardLeft && y > FBoardTop && x < right && y < bottom;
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
    // With no move left, an empty field means the level is won; any remaining cell ends the game.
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
    // Must come before the level is raised, or the score would be filed under the level about to
    // start.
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
    // Fills the current level's slot before the result copies it; levels not reached stay at the
    // zero NewGame set.
    RecordLevelScore();
    const TGameResult result{FBoard.Score(), FLevelScore[0], FLevelScore[1], FLevelScore[2]};
    Forms().Form3->CheckHighScore(result, FLevel, FColourCount);
    FGameOver = true;
}

void TForm4::RecordLevelScore()
{
    // Levels 1 to 3 go to slots 0 to 2; from level 4 on no slot is written, and the score counts
    // only in the result's total.
    if (FLevel >= 1 && FLevel < 4)
        FLevelScore[static_cast<std::size_t>(FLevel - 1)] = FBoard.Score();
}

void TForm4::NewGame()
{
    WavePlayer::PlayAsync(FNewGameSound.get());
    FBoard.Fill(FColourCount);
    FBoard.ResetScore();
    // The score label stays blank, not 0, until the first field press writes it.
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
        // FOnMouseMove stays unset here, so the program does not move the window as well.
        windowHandle()->startSystemMove();
        return;
    }
    FOnMouseMove = &TForm4::FormMouseMove;
}

void TForm4::FormMouseMove(int x, int y)
{
    // The position is relative to the window: grabbed at 40, 10 and now at 45, 12, the window
    // moves 5 right and 2 down. That brings the grabbed point back under the pointer, so the start
    // point needs no update.
    move(pos() + QPoint(x - FDragX, y - FDragY));
}

void TForm4::FormMouseUp(int x, int y)
{
    if (FPressedButton) {
        TSkinButton* button = FPressedButton;
        // Releasing away from the button cancels it: the button is redrawn unpressed and no action
        // runs.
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
    // ShowTables lists what was read last, so the read for this colour count has to come first.
    Forms().Form3->ReadTables(FColourCount);
    Forms().Form3->ShowTables(FColourCount);
    Forms().Form3->activateWindow();
}

void TForm4::Quit()
{
    // The window disappears before the sound is played, and closes, which ends the program, only
    // once that call returns.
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
    TForm2* about = Forms().Form2;
    if (about == nullptr)
        return;
    // A skin chosen in the about window takes effect when this window is activated; without a
    // selection nothing is loaded or repainted.
    if (const auto skin = about->SelectedSkin()) {
        try {
            LoadSkin(*skin, false);
        } catch (const Exception&) {
            // A broken skin is reported once, not at every activation after the report.
            about->SkinList->clearSelection();
            throw;
        }
        FormPaint();
    }
}

// The skin's note picture, else the base skin's; without either a message box.
void TForm4::ShowNote(const std::string& message, bool gameOver)
{
    const std::string picture = gameOver ? "gameover.bmp" : "nxtlevel.bmp";
    // A failure to load the picture or to show the note ends in the message box; the message text
    // is used only there.
    try {
        Forms().Note->SetPicture(LoadSkinBitmap(FSkinFolder + "\\" + picture, FBaseSkinFolder));
        Forms().Note->ShowNote();
    } catch (const Exception&) {
        FServices.ShowMessage(message);
    }
}
