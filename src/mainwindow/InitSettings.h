#pragma once

#include <string>

// The skin the game starts with: the one the settings key selects, or
// "default" when it is unset or missing from the skin folders.
std::string StartingSkin();

// Refreshes the desktop file association of a copy that is not installed.
void InitSettings();
