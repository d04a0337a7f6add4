#include "skins/SkinFiles.h"

#include "platform/AnsiText.h"
#include "platform/FileSystem.h"
#include "rules/Exception.h"
#include "rules/SkinPaths.h"
#include "rules/SkinValues.h"
#include "rules/TextParts.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

namespace {

std::unique_ptr<WaveSound> ReadWaveImage(const std::string& path)
{
    if (path.empty() || !SkinFileExists(path, MaxSoundBytes))
        return nullptr;
    const std::filesystem::path file = ResolveFileName(path);
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    std::ifstream in(file, std::ios::binary);
    if (error || !in)
        return nullptr;
    // One read of the whole file, not one character at a time.
    std::vector<char> image(size);
    if (!in.read(image.data(), static_cast<std::streamsize>(size)))
        return nullptr;
    return std::make_unique<WaveSound>(std::move(image));
}

}

Bitmap LoadSkinBitmap(const std::string& path, const std::string& baseFolder)
{
    if (!IsSkinFilePath(path))
        throw Exception("Cannot open file " + DiskNameText(path));
    if (SkinFileExists(path, MaxPictureBytes))
        return Bitmap::LoadFromFile(path);
    const std::string basePath = baseFolder + "\\" + TextAfter(path, "\\");
    if (baseFolder.empty() || !IsSkinFilePath(basePath))
        throw Exception("Cannot open file " + DiskNameText(path));
    if (!SkinFileExists(basePath, MaxPictureBytes))
        throw Exception("Cannot open file " + DiskNameText(basePath));
    return Bitmap::LoadFromFile(basePath);
}

void LoadSkinButton(TSkinButton& button, const std::string& path, std::int32_t x, std::int32_t y,
                    TColor transparent, const std::string& baseFolder)
{
    const Bitmap bitmap = LoadSkinBitmap(path, baseFolder);
    const int half = bitmap.Width() / 2;
    button.Images = std::make_unique<ImageList>(half, bitmap.Height());
    button.Images->AddMasked(bitmap, transparent);
    button.Rect = PlacedRect(x, y, half, bitmap.Height());
}

void LoadSkinImage(TSkinButton& picture, const std::string& path, std::int32_t x, std::int32_t y,
                   TColor transparent, const std::string& baseFolder)
{
    const Bitmap bitmap = LoadSkinBitmap(path, baseFolder);
    picture.Name = TextAfter(path, "\\");
    picture.Transparent = transparent;
    picture.Images = std::make_unique<ImageList>(bitmap.Width(), bitmap.Height());
    picture.Images->AddMasked(bitmap, transparent);
    picture.Rect = PlacedRect(x, y, bitmap.Width(), bitmap.Height());
}

std::string SoundPath(const std::string& skinFolder, const std::string& baseFolder, const std::string& fileName)
{
    // Names are checked before the disk is asked anything.
    std::string path = skinFolder + "\\" + fileName;
    if (!IsSkinFilePath(path))
        return {};
    if (!SkinFileExists(path, MaxSoundBytes) && !baseFolder.empty())
        path = baseFolder + "\\" + fileName;
    return IsSkinFilePath(path) ? path : std::string();
}

void LoadSound(std::unique_ptr<WaveSound>& sound, const std::string& skinFolder, const std::string& baseFolder,
               const std::string& fileName)
{
    sound = ReadWaveImage(SoundPath(skinFolder, baseFolder, fileName));
}
