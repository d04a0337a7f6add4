/*
 * Switches the main window to another skin and builds the button pictures, decorative pictures and
 * sounds a skin consists of. LoadSkin reads the description section by section into a separate
 * TSkinLoad, and TakeOverSkin then moves the result into the window, so an exception during the
 * reading leaves the skin in use as it was. The [squares] section has to come first, because it
 * sets the transparent colour and the offset that the images are read with.
 */
#include "mainwindow/newMain.h"

#include "highscores/Registry.h"
#include "platform/Colour.h"
#include "rules/Exception.h"
#include "platform/FileSystem.h"
#include "rules/IniFile.h"
#include "rules/LevelActionReader.h"
#include "rules/SkinPaths.h"
#include "skins/SkinSections.h"
#include "rules/SkinValues.h"
#include "rules/TextParts.h"
#include "skins/TSkinLoad.h"

#include <QLabel>
#include <fstream>
#include <iterator>

namespace {

// A path that the check refuses gives a description without entries; at the first load LoadSkin
// then raises for want of a SQUARES entry.
IniFile ReadDescription(const std::string& folder)
{
    const std::string path = folder + "\\blokkari.ini";
    return IsSkinFilePath(path) ? IniFile(ResolveFileName(path)) : IniFile::FromText({});
}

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
    QFont font(look.Face);
    SetFontSize(font, look.Size);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ToQColor(look.Colour));
    label->setPalette(palette);
    if (look.Bounds)
        label->setGeometry(*look.Bounds);
    label->setVisible(visible);
}

// The complete image of a wave file; none when there is no such file.
std::unique_ptr<WaveSound> ReadWaveImage(const std::string& path)
{
    if (path.empty() || !FileExists(path))
        return nullptr;
    std::ifstream in(ResolveFileName(path), std::ios::binary);
    if (!in)
        return nullptr;
    return std::make_unique<WaveSound>(std::vector<char>(std::istreambuf_iterator<char>(in), {}));
}

}

void TForm4::LoadSkin(const std::string& folder, bool initial)
{
    // Choosing the skin in use again does nothing, not even a fresh read of its files.
    if (folder == FSkinFolder)
        return;
    const IniFile description = ReadDescription(folder);
    TSkinLoad load;
    load.Skin.FSkinFolder = folder;
    // While a game has points and moves left, its colour count must stay: with 5 colours in play,
    // SQUARES=6 is refused and SQUARES=5 is taken.
    const bool mayChangeColours = initial || FBoard.Score() == 0 || !FBoard.HasMoves();
    const auto refuses = [&](int colourCount) { return !mayChangeColours && colourCount != FColourCount; };
    if (!ReadSquares(load, description.ReadSectionValues("squares"), refuses))
        return;
    if (initial && !load.HasBricks)
        throw Exception("The skin \"" + folder + "\" cannot be used: its blokkari.ini has no SQUARES entry in section [squares]");
    ReadImages(load, description.ReadSectionValues("images"));
    ReadEntryFields(load, description.ReadSectionValues("entryfields"));
    ReadAudio(load, description.ReadSectionValues("audio"));
    load.Skin.FLevelActions = ReadLevelActions(description);
    TakeOverSkin(std::move(load));
}

void TForm4::TakeOverSkin(TSkinLoad&& load)
{
    // This has to be compared before the assignment below overwrites FColourCount with the new
    // skin's value.
    const bool newColourCount = load.HasBricks && load.Skin.FColourCount != FColourCount;
    // A skin without bricks inherits the current ones. They are moved into the new state first, as
    // the assignment below would otherwise destroy them.
    if (!load.HasBricks) {
        load.Skin.FBrickImages = std::move(FBrickImages);
        load.Skin.FColourCount = FColourCount;
    }
    static_cast<TSkinState&>(*this) = std::move(load.Skin);
    // The board gets bare pointers into the window's skin state, so it must be told of the new
    // pictures after each takeover; the old ones no longer exist here.
    FBoard.SetGraphics(FGridBitmap.get(), FBrickImages.get(), FBoardLeft, FBoardTop, load.GridPosition.X,
                       load.GridPosition.Y);
    if (newColourCount)
        FBoard.Fill(FColourCount);
    // The text fields are hidden when the new skin brings its own digit pictures.
    ApplyFieldLook(Score, load.ScoreLook, FDigitImages == nullptr);
    ApplyFieldLook(Level, load.LevelLook, FDigitImages == nullptr);
    setFixedSize(FBackground->Width(), FBackground->Height());
    FCanvas.SetSize(width(), height());
    if (!load.StartSound.empty())
        WavePlayer::PlayFileAsync(load.StartSound);
    WriteSetting("SelectedSkin", FSkinFolder);
}

void TForm4::LoadSkinButton(TSkinButton& button, const std::string& path, std::int32_t x, std::int32_t y,
                            TColor transparent, const std::string& baseFolder)
{
    const Bitmap bitmap = LoadSkinBitmap(path, baseFolder);
    // The bitmap holds two pictures side by side: one 40 pixels wide becomes two of 20, and the
    // button's rectangle is 20 wide.
    const int half = bitmap.Width() / 2;
    button.Images = std::make_unique<ImageList>(half, bitmap.Height());
    button.Images->AddMasked(bitmap, transparent);
    button.Rect = PlacedRect(x, y, half, bitmap.Height());
}

void TForm4::LoadSkinImage(TSkinButton& picture, const std::string& path, std::int32_t x, std::int32_t y,
                           TColor transparent, const std::string& baseFolder)
{
    // The picture changes only once its new bitmap has loaded.
    const Bitmap bitmap = LoadSkinBitmap(path, baseFolder);
    picture.Name = TextAfter(path, "\\");
    picture.Transparent = transparent;
    picture.Images = std::make_unique<ImageList>(bitmap.Width(), bitmap.Height());
    picture.Images->AddMasked(bitmap, transparent);
    picture.Rect = PlacedRect(x, y, bitmap.Width(), bitmap.Height());
}

void TForm4::LoadSound(std::unique_ptr<WaveSound>& sound, const std::string& skinFolder,
                       const std::string& baseFolder, const std::string& fileName)
{
    // A missing file gives null, which also drops the sound held before.
    sound = ReadWaveImage(SoundPath(skinFolder, baseFolder, fileName));
}
