/*
 * Turns the level sections of a description into a flat list of actions. Each entry that
 * ReadSectionValues returns becomes one action carrying its section's level.
 */
#include "rules/LevelActionReader.h"

#include "rules/SkinValues.h"

namespace {

TLevelAction LevelAction(std::int32_t level, const std::string& entry)
{
    switch (FindKey(entry, {"MOVE", "REPLACE"})) {
    case 0:
        return {level, lkMove, EntryValue(entry)};
    case 1:
        return {level, lkReplace, EntryValue(entry)};
    default:
        // An entry with neither key still yields an action, of kind lkNone and without a value, so
        // it keeps its place in the list.
        return {level, lkNone, {}};
    }
}

}

std::vector<TLevelAction> ReadLevelActions(const IniFile& description)
{
    std::vector<TLevelAction> actions;
    for (const std::string& section : description.ReadSections()) {
        if (!IsLevelSection(section))
            continue;
        const std::int32_t level = SectionLevel(section);
        for (const std::string& entry : description.ReadSectionValues(section))
            actions.push_back(LevelAction(level, entry));
    }
    return actions;
}
