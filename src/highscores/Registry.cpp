/*
 * Stores a setting by reading the stored text first and writing only on a difference.
 */
#include "highscores/Registry.h"

#include "platform/SettingsKey.h"

void WriteSetting(const std::string& name, const std::string& text)
{
    WriteIfChanged(name, text);
}

void WriteIfChanged(const std::string& name, const std::string& text)
{
    if (SettingsKey::Read(name) != text)
        SettingsKey::Write(name, text);
}
