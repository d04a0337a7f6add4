#pragma once

#include "platform/Bitmap.h"
#include "platform/WavePlayer.h"
#include "rules/Graphics.h"
#include "skins/TSkinButton.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One file of a skin, named as the loader names it ("folder\file"): from the
// skin folder when it is there, else from the base folder; a name that would
// leave the folders, or a file that is no regular file inside them or larger
// than its kind allows, counts as missing.

// How large a skin's files may be.
inline constexpr std::uintmax_t MaxPictureBytes = std::uintmax_t{64} << 20;
inline constexpr std::uintmax_t MaxSoundBytes = std::uintmax_t{16} << 20;
inline constexpr std::uintmax_t MaxDescriptionBytes = std::uintmax_t{1} << 20;
// An icon is decoded only when its header claims no more than this each way.
inline constexpr int MaxIconSide = 256;

// A picture; raises "Cannot open file %s" when it is in neither folder.
Bitmap LoadSkinBitmap(const std::string& path, const std::string& baseFolder);
// A button: its picture cut in two halves, released and pressed, placed at x, y.
void LoadSkinButton(TSkinButton& button, const std::string& path, std::int32_t x, std::int32_t y,
                    TColor transparent, const std::string& baseFolder);
// A decorative picture named after its file; it changes only once the new bitmap has loaded.
void LoadSkinImage(TSkinButton& picture, const std::string& path, std::int32_t x, std::int32_t y,
                   TColor transparent, const std::string& baseFolder);

// The path of a sound file, from the skin folder or else the base folder;
// empty when it is missing from both, as any skin file.
std::string SoundPath(const std::string& skinFolder, const std::string& baseFolder, const std::string& fileName);
// The whole image of the sound file at the path; none when it cannot be read.
std::optional<std::vector<char>> SoundFileBytes(const std::string& path);
// The complete image of the wave file; none when there is no such file.
void LoadSound(std::unique_ptr<WaveSound>& sound, const std::string& skinFolder, const std::string& baseFolder,
               const std::string& fileName);
