#include "mainwindow/newMain.h"

#include "platform/Colour.h"
#include "platform/SettingsKey.h"
#include "platform/WavePlayer.h"
#include "rules/Exception.h"
#include "skins/LevelActions.h"
#include "skins/SkinList.h"
#include "skins/SkinReader.h"
#include "skins/SkinSections.h"

#include <QLabel>

namespace {

void SetFontSize(QFont& font, int size)
{
    // As with the class library's fonts, a negative size is a height in pixels.
    if (size > 0)
        font.setPointSize(size);
    else if (size < 0)
        font.setPixelSize(-size);
}

void ApplyFieldLook(QLabel* label, const TFieldLook& look, bool visible)
{
    QFont font(InstalledFace(look.Faces));
    SetFontSize(font, look.Size);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ToQColor(look.Colour));
    label->setPalette(palette);
    if (look.Bounds)
        label->setGeometry(*look.Bounds);
    label->setVisible(visible);
}

}

void TForm4::LoadSkin(const std::string& folder, bool initial)
{
    if (folder == FSkin.FSkinFolder)
        return;
    std::optional<TSkinLoad> load =
        ReadSkin(FFolders, folder, {initial, FGame.MayChangeColours(), FSkin.FColourCount});
    if (load)
        TakeOverSkin(std::move(*load));
}

void TForm4::TakeOverSkin(TSkinLoad&& load)
{
    const bool newColourCount = load.HasBricks && load.Skin.FColourCount != FSkin.FColourCount;
    if (!load.HasBricks) {
        load.Skin.FBrickImages = std::move(FSkin.FBrickImages);
        load.Skin.FColourCount = FSkin.FColourCount;
    }
    FSkin = std::move(load.Skin);
    Board().SetGraphics(FSkin.FGridBitmap.get(), FSkin.FBrickImages.get(), FSkin.FBoardLeft, FSkin.FBoardTop,
                        load.GridPosition.X, load.GridPosition.Y);
    if (newColourCount)
        Board().Fill(FSkin.FColourCount);
    setFixedSize(FSkin.FBackground->Width(), FSkin.FBackground->Height());
    FCanvas.SetSize(width(), height());
    if (FSkin.FStartSound && FSkin.FStartSound->Decoded())
        WavePlayer::PlayAsync(FSkin.FStartSound.get());
    SettingsKey::WriteFileNameIfChanged("SelectedSkin", FSkin.FSkinFolder);
    // Last, as the fonts may still be on their way at the first start.
    ApplyFieldLook(Score, load.ScoreLook, FSkin.FDigitImages == nullptr);
    ApplyFieldLook(Level, load.LevelLook, FSkin.FDigitImages == nullptr);
}

void TForm4::ApplyLevelActions(std::int32_t level)
{
    if (::ApplyLevelActions(FSkin, level))
        FormPaint();
}

// A skin chosen in the About box is taken over when the window is active again.
void TForm4::FormActivate()
{
    if (FSkinChooser == nullptr)
        return;
    const std::optional<std::string> skin = FSkinChooser->SelectedSkin();
    if (!skin)
        return;
    try {
        LoadSkin(*skin, false);
    } catch (const Exception&) {
        // A broken skin is reported once, not at every activation after the report.
        FSkinChooser->DropChoice();
        throw;
    }
    FormPaint();
}
