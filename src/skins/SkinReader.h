#pragma once

#include "platform/GameFolders.h"
#include "rules/IniFile.h"
#include "skins/SkinSource.h"
#include "skins/TSkinLoad.h"

#include <optional>
#include <string>

// What the game lets a skin change: a new colour count is taken at the first
// load, or while the game has no points or no move left.
struct TSkinGame {
    bool Initial = false;
    bool MayChangeColours = false;
    std::int32_t ColourCount = 0;
};

// Reads the skin folder of that name among the game's folders whole, apart
// from the skin in use: its pictures, sounds, looks and level actions.
// Nothing when the skin's colour count is refused; raises the library's
// exception for a broken skin, and at the first load for one without a
// "SQUARES" entry. A skin checker hands in entryFailed to hear of every
// failing entry instead, and the reading goes on.
std::optional<TSkinLoad> ReadSkin(const TGameFolders& folders, const std::string& folder, const TSkinGame& game,
                                  const decltype(TSkinLoad::EntryFailed)& entryFailed = {});

// The skin's description file; raises when the skin has none or one larger
// than MaxDescriptionBytes.
IniFile ReadDescription(const TSkinSource& source);
