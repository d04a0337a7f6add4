#pragma once

#include <string>

// The per-user settings key ("Vantrel", "Blokkari"). Every access opens the
// store, reads or writes one plain string value, and closes it again.
namespace SettingsKey {
// A missing value reads as the empty string.
std::string Read(const std::string& name);
void Write(const std::string& name, const std::string& value);
}
