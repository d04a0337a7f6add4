#pragma once

#include "platform/Bitmap.h"
#include "platform/WavePlayer.h"
#include "rules/Graphics.h"
#include "skins/SkinSource.h"
#include "skins/TSkinButton.h"

#include <cstdint>
#include <memory>
#include <string>

// The pictures and sounds of a skin as the window holds them, read from the
// skin's files (its folder, else its base folder).

// A button: its picture cut in two halves, released and pressed, placed at x, y.
void LoadSkinButton(TSkinButton& button, TSkinSource& source, const std::string& fileName, std::int32_t x,
                    std::int32_t y, TColor transparent);
// A decorative picture named after its file; it changes only once the new
// bitmap has loaded, and the picture it showed no longer counts for the skin.
void LoadSkinImage(TSkinButton& picture, TSkinSource& source, const std::string& fileName, std::int32_t x,
                   std::int32_t y, TColor transparent);
// The complete image of the wave file; none when there is no such file or it
// cannot be read.
void LoadSound(std::unique_ptr<WaveSound>& sound, const TSkinSource& source, const std::string& fileName);
// A note's picture, bounded on its own; raises "Cannot open file %s" or
// "Bitmap image is not valid".
Bitmap LoadNotePicture(const TSkinSource& source, const std::string& fileName);
