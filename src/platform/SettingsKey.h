#pragma once

#include <string>

// The per-user settings key ("Vantrel", "Blokkari"). Every access opens the
// store (creating it when missing), reads or writes one plain string value,
// and closes it again. A store that cannot be created or written is reported
// once on standard error and the game goes on without it.
namespace SettingsKey {
// A missing value reads as the empty string; so does a value that is not a
// plain string, which is reported on standard error.
std::string Read(const std::string& name);
void Write(const std::string& name, const std::string& value);
// A file or folder name: stored as its Unicode text, read back as the disk's bytes.
std::string ReadFileName(const std::string& name);
void WriteFileName(const std::string& name, const std::string& fileName);
// Writes only when the stored name differs: a write waits for the disk.
void WriteFileNameIfChanged(const std::string& name, const std::string& fileName);
}
