#include "mainwindow/newMain.h"

#include "platform/AnsiText.h"
#include "platform/Services.h"
#include "platform/WavePlayer.h"
#include "rules/Exception.h"
#include "skins/SkinFiles.h"

#include <QLabel>
#include <optional>

// What the game asks of the window, carried out on the skin's sounds, the two
// labels and the other windows.

void TForm4::PlaySound(TGameSound sound)
{
    const WaveSound* const sounds[] = {FSkin.FRemoveSound.get(), FSkin.FNewGameSound.get(),
                                       FSkin.FNextLevelSound.get(), FSkin.FGameOverSound.get(),
                                       FSkin.FCycleSound.get()};
    WavePlayer::PlayAsync(sounds[sound]);
}

void TForm4::SetCaption(TNumberLabel label, const std::string& caption)
{
    (label == nlScore ? Score : Level)->setText(FromAnsi(caption));
}

void TForm4::DrawNumberLabel(TNumberLabel label)
{
    DrawNumberLabel(label == nlScore ? Score : Level);
}

// The skin's note picture, else the base skin's; without either a message box.
void TForm4::ShowNote(const std::string& message, bool gameOver)
{
    const std::string picture = gameOver ? "gameover.bmp" : "nxtlevel.bmp";
    std::optional<Bitmap> note;
    try {
        note = LoadNotePicture(*FSkin.FSource, picture);
    } catch (const Exception&) {
        FServices.ShowMessage(message);
        return;
    }
    emit NoteWanted(*note);
}

void TForm4::CheckHighScore(const TGameResult& result, std::int32_t level, int colourCount)
{
    emit GameEnded(result, level, colourCount);
}
