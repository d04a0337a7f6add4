#include "support/Entries.h"

#include <cstring>

THighScoreEntry SampleEntry(const char* name, const char* email)
{
    THighScoreEntry entry{};
    std::strcpy(entry.Name, name);
    std::strcpy(entry.Email, email);
    entry.Score = 1234;
    entry.Level = 2;
    entry.Year = 1999;
    entry.Month = 5;
    entry.Day = 31;
    entry.Hour = 14;
    entry.Minute = 5;
    entry.Second = 9;
    return entry;
}
