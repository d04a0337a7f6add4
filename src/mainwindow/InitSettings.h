#pragma once

#include <string>

// Reads the selected skin from the settings key, falls back to "default"
// when it is unset or missing from the current directory, refreshes the
// desktop file association, and returns the skin's folder name.
std::string InitSettings();
