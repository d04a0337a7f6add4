/*
 * Produces the number kept in a score row's CheckValue field: CheckFieldsOf gathers the covered
 * values from a row that is already filled in, and CheckValue folds them into one hash.
 */
#include "rules/CheckValue.h"

#include "rules/HighScoreTables.h"

std::int32_t CheckValue(const TCheckFields& fields)
{
    const std::int32_t values[] = {fields.Score, fields.Level, fields.NameLength, fields.Year, fields.Month,
                                   fields.Day,   fields.Hour,  fields.Minute,     fields.ColourCount};
    std::uint32_t hash = 2166136261u;
    // The unsigned cast lets a negative value take part bit for bit and makes the product wrap
    // instead of overflowing.
    for (const std::int32_t value : values)
        hash = (hash ^ static_cast<std::uint32_t>(value)) * 16777619u;
    return static_cast<std::int32_t>(hash);
}

TCheckFields CheckFieldsOf(const THighScoreEntry& entry, int colourCount)
{
    return {entry.Score,
            entry.Level,
            static_cast<std::int32_t>(FieldText(entry.Name).size()),
            entry.Year,
            entry.Month,
            entry.Day,
            entry.Hour,
            entry.Minute,
            colourCount};
}
