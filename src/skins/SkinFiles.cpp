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
    for (const std::string& folder : {skinFolder, baseFolder}) {
        const std::string path = folder + "\\" + fileName;
        if (folder.empty() || !IsSkinFilePath(path))
            return {};
        if (SkinFileExists(path, MaxSoundBytes))
            return path;
    }
    return {};
}

std::optional<std::vector<char>> SoundFileBytes(const std::string& path)
{
    const std::filesystem::path file = ResolveFileName(path);
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    std::ifstream in(file, std::ios::binary);
    if (error || !in)
        return std::nullopt;
    // One read of the whole file, not one character at a time.
    std::vector<char> image(size);
    if (!in.read(image.data(), static_cast<std::streamsize>(size)))
        return std::nullopt;
    return image;
}

void LoadSound(std::unique_ptr<WaveSound>& sound, const std::string& skinFolder, const std::string& baseFolder,
               const std::string& fileName)
{
    const std::string path = SoundPath(skinFolder, baseFolder, fileName);
    std::optional<std::vector<char>> image = path.empty() ? std::nullopt : SoundFileBytes(path);
    sound = image ? std::make_unique<WaveSound>(std::move(*image)) : nullptr;
}
