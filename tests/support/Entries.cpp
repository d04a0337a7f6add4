/*
 * Builds high score rows in steps: Entry fills the plain fields, and the other two functions start
 * from it.
 */
#include "support/Entries.h"

#include "rules/CheckValue.h"
#include "rules/Data.h"

#include <cstring>

THighScoreEntry Entry(const std::string& name, const std::string& email, int score, int level, const TLocalTime& at)
{
    // The row starts zeroed and the copies stop one byte short, so a cut text still ends in a
    // zero.
    THighScoreEntry entry{};
    std::strncpy(entry.Name, name.c_str(), sizeof entry.Name - 1);
    std::strncpy(entry.Email, email.c_str(), sizeof entry.Email - 1);
    entry.Score = score;
    entry.Level = level;
    SetPlayedAt(entry, at);
    return entry;
}

THighScoreEntry SignedEntry(const std::string& name, const std::string& email, int score, int level,
                            const TLocalTime& at, int colourCount)
{
    THighScoreEntry entry = Entry(name, email, score, level, at);
    // Computed last, since it covers fields of the finished row.
    entry.CheckValue = CheckValue(CheckFieldsOf(entry, colourCount));
    return entry;
}

THighScoreEntry SampleEntry(const char* name, const char* email)
{
    return Entry(name, email, 1234, 2, {1999, 5, 31, 14, 5, 9});
}
