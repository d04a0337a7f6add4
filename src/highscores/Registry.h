#pragma once

#include <string>

// Writes of the player's settings to the per-user settings key.
void WriteSetting(const std::string& name, const std::string& text);

// Writes only when the stored text differs byte for byte; an empty text for
// a value that is not stored writes nothing.
void WriteIfChanged(const std::string& name, const std::string& text);
// The same for a file or folder name, in the disk's own bytes.
void WriteFileNameIfChanged(const std::string& name, const std::string& fileName);
