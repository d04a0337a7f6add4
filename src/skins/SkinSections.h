#pragma once

#include "skins/TSkinLoad.h"

#include <functional>
#include <string>
#include <vector>

using TEntries = std::vector<std::string>;

// The sections of a description file read into a load, entries in file order.

// Returns false when the skin's colour count is refused: the load ends there.
bool ReadSquares(TSkinLoad& load, const TEntries& entries, const std::function<bool(int)>& refusesColourCount);
void ReadImages(TSkinLoad& load, const TEntries& entries);
void ReadEntryFields(TSkinLoad& load, const TEntries& entries);
void ReadAudio(TSkinLoad& load, const TEntries& entries);

// A sound file of the skin folder when it is there, else of the base folder;
// empty when the name would leave the folders.
std::string SoundPath(const std::string& skinFolder, const std::string& baseFolder, const std::string& fileName);

// A picture of the skin, else of the base skin; raises "Cannot open file %s"
// when it is in neither or its name would leave the folders.
Bitmap LoadSkinBitmap(const std::string& path, const std::string& baseFolder);
