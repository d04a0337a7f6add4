#pragma once

#include "platform/Bitmap.h"
#include "platform/WavePlayer.h"
#include "rules/Graphics.h"
#include "skins/TSkinButton.h"

#include <cstdint>
#include <memory>
#include <string>

// One file of a skin, named as the loader names it ("folder\file"): from the
// skin folder when it is there, else from the base folder; a name that would
// leave the folders counts as missing.

// A picture; raises "Cannot open file %s" when it is in neither folder.
Bitmap LoadSkinBitmap(const std::string& path, const std::string& baseFolder);
// A button: its picture cut in two halves, released and pressed, placed at x, y.
void LoadSkinButton(TSkinButton& button, const std::string& path, std::int32_t x, std::int32_t y,
                    TColor transparent, const std::string& baseFolder);
// A decorative picture named after its file; it changes only once the new bitmap has loaded.
void LoadSkinImage(TSkinButton& picture, const std::string& path, std::int32_t x, std::int32_t y,
                   TColor transparent, const std::string& baseFolder);

// The path of a sound file; empty when the name would leave the folders.
std::string SoundPath(const std::string& skinFolder, const std::string& baseFolder, const std::string& fileName);
// The complete image of the wave file; none when there is no such file.
void LoadSound(std::unique_ptr<WaveSound>& sound, const std::string& skinFolder, const std::string& baseFolder,
               const std::string& fileName);
