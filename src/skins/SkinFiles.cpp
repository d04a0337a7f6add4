/*
 * Reads a skin's files through its source and builds the picture lists and sounds the window
 * keeps; buttons and decorative pictures come from the source's Picture, while sounds and notes
 * are read as bytes within their own bounds.
 */
#include "skins/SkinFiles.h"

#include "rules/SkinValues.h"

#include <optional>
#include <utility>
#include <vector>

void LoadSkinButton(TSkinButton& button, TSkinSource& source, const std::string& fileName, std::int32_t x,
                    std::int32_t y, TColor transparent)
{
    const Bitmap bitmap = source.Picture(fileName);
    // Whole-number division: a width of 51 gives halves of 25.
    const int half = bitmap.Width() / 2;
    button.Images = std::make_unique<ImageList>(half, bitmap.Height());
    button.Images->AddMasked(bitmap, transparent);
    button.Rect = PlacedRect(x, y, half, bitmap.Height());
}

void LoadSkinImage(TSkinButton& picture, TSkinSource& source, const std::string& fileName, std::int32_t x,
                   std::int32_t y, TColor transparent)
{
    const Bitmap bitmap = source.Picture(fileName);
    // Has to come before Images is replaced below, because the old size is read from it.
    if (picture.Images)
        source.Released(picture.Images->Width(), picture.Images->Height());
    picture.Name = fileName;
    picture.Transparent = transparent;
    picture.Images = std::make_unique<ImageList>(bitmap.Width(), bitmap.Height());
    picture.Images->AddMasked(bitmap, transparent);
    picture.Rect = PlacedRect(x, y, bitmap.Width(), bitmap.Height());
}

void LoadSound(std::unique_ptr<WaveSound>& sound, const TSkinSource& source, const std::string& fileName)
{
    std::optional<std::vector<char>> image = source.ReadIfPresent(fileName, MaxSoundBytes);
    // A missing file also clears the sound that was held before.
    sound = image ? std::make_unique<WaveSound>(std::move(*image)) : nullptr;
}

Bitmap LoadNotePicture(const TSkinSource& source, const std::string& fileName)
{
    return Bitmap::FromBytes(source.Read(fileName, MaxPictureBytes));
}
