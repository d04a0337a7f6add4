#pragma once

#include <string>

// Writes of the player's settings to the per-user settings key.
void WriteSetting(const std::string& name, const std::string& text);

// Writes only when the stored text differs byte for byte; an empty text for
// a value that is not stored writes nothing.
void WriteIfChanged(const std::string& name, const std::string& text);
