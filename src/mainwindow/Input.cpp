/*
 * Turns mouse positions and typed characters into button actions, field presses, window drags and
 * game commands. A press goes to the first skin button it hits, else to the field, else it starts
 * a drag; the release runs the pressed button's action and ends the drag. FPressedButton and
 * FOnMouseMove carry that state from press to release.
 */
#include "mainwindow/newMain.h"

#include "platform/Application.h"
#include "platform/WavePlayer.h"

#include <QGuiApplication>
#include <QWindow>

void TForm4::FormMouseDown(int x, int y)
{
    for (const TSkinButton* button : {&FSkin.FAboutButton, &FSkin.FNewGameButton, &FSkin.FMinimizeButton,
                                      &FSkin.FCloseButton, &FSkin.FHighScoreButton})
        if (button->Hit(x, y)) {
            // Points into FSkin itself, as RunButtonAction tells the buttons apart by address.
            FPressedButton = button;
            button->Draw(FCanvas, 1);
            FCanvas.Flush();
            return;
        }
    if (OnField(x, y)) {
        FGame.FieldPress(x, y);
        return;
    }
    StartDrag(x, y);
}

bool TForm4::OnField(int x, int y) const
{
    if (!FSkin.FGridBitmap)
        return false;
    // Wide sums: a skin may place the field anywhere.
    const std::int64_t right = std::int64_t{FSkin.FBoardLeft} + FSkin.FGridBitmap->Width();
    const std::int64_t bottom = std::int64_t{FSkin.FBoardTop} + FSkin.FGridBitmap->Height();
    // The edges are excluded on both sides: with the field at 10 and 100 wide, x counts from 11 to
    // 109.
    return x > FSkin.FBoardLeft && y > FSkin.FBoardTop && x < right && y < bottom;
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
    // The position is relative to the window, so pressed at 40 and now at 43, the window moves 3
    // right and the pointer is at 40 again.
    move(pos() + QPoint(x - FDragX, y - FDragY));
}

// Releasing outside the pressed button cancels its action.
void TForm4::FormMouseUp(int x, int y)
{
    if (FPressedButton) {
        const TSkinButton* button = FPressedButton;
        if (button->Hit(x, y))
            RunButtonAction(button);
        // Drawn after the action, so the button stays pressed until that returns.
        button->Draw(FCanvas, 0);
        FCanvas.Flush();
        FPressedButton = nullptr;
    }
    FOnMouseMove = nullptr;
}

void TForm4::RunButtonAction(const TSkinButton* button)
{
    if (button == &FSkin.FAboutButton) {
        emit SkinInUseHandedOver(FSkin.FSkinFolder);
        emit AboutBoxWanted();
    } else if (button == &FSkin.FCloseButton) {
        Quit();
    } else if (button == &FSkin.FMinimizeButton) {
        Application::Minimize();
    } else if (button == &FSkin.FHighScoreButton) {
        emit HighScoresWanted(FSkin.FColourCount);
    } else if (button == &FSkin.FNewGameButton) {
        FGame.NewGame();
    }
}

void TForm4::Quit()
{
    hide();
    WavePlayer::PlaySync(FSkin.FQuitSound.get());
    // Reaches closeEvent, which ends the program.
    close();
}

void TForm4::FormKeyPress(char key)
{
    switch (key) {
    case '?':
    case '!':
        emit AboutBoxWanted();
        break;
    case '#':
        emit HighScoresWanted(FSkin.FColourCount);
        break;
    case 27:
        Quit();
        break;
    case 26:
        Application::Minimize();
        break;
    case ' ':
        FGame.CycleColours();
        break;
    default:
        break;
    }
}
