#pragma once

#include "platform/GameFolders.h"

#include <string>

// The skin the game starts with: the one the settings key selects, or
// "default" when it is unset or missing from the game's skin folders.
std::string StartingSkin(const TGameFolders& folders);

// Refreshes the desktop file association of a copy that is not installed.
void InitSettings(const TGameFolders& folders);
