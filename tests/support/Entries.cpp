#include "support/Entries.h"

#include "rules/CheckValue.h"

#include <cstdint>
#include <cstring>

THighScoreEntry Entry(const std::string& name, const std::string& email, int score, int level, const TLocalTime& at)
{
    THighScoreEntry entry{};
    std::strncpy(entry.Name, name.c_str(), sizeof entry.Name - 1);
    std::strncpy(entry.Email, email.c_str(), sizeof entry.Email - 1);
    entry.Score = score;
    entry.Level = level;
    entry.Year = static_cast<std::uint16_t>(at.Year);
    entry.Month = static_cast<std::uint16_t>(at.Month);
    entry.Day = static_cast<std::uint16_t>(at.Day);
    entry.Hour = static_cast<std::uint16_t>(at.Hour);
    entry.Minute = static_cast<std::uint16_t>(at.Minute);
    entry.Second = static_cast<std::uint16_t>(at.Second);
    return entry;
}

THighScoreEntry SignedEntry(const std::string& name, const std::string& email, int score, int level,
                            const TLocalTime& at, int colourCount)
{
    THighScoreEntry entry = Entry(name, email, score, level, at);
    entry.CheckValue = CheckValue(CheckFieldsOf(entry, colourCount));
    return entry;
}

THighScoreEntry SampleEntry(const char* name, const char* email)
{
    return Entry(name, email, 1234, 2, {1999, 5, 31, 14, 5, 9});
}
