#pragma once

#include "platform/Bitmap.h"
#include "platform/GameFolders.h"

#include <optional>
#include <string>
#include <vector>

// The skins of the game's folders as the skin chooser lists them.

// A skin folder and its "sm_icon.bmp" at the chooser's size, scaled when it
// has another; no icon when the skin has no readable one.
struct TListedSkin {
    std::string Folder;
    std::optional<Bitmap> Icon;
};

// Every folder that holds a "blokkari.ini", in the order a file search gives
// them: by byte value, "." and ".." first. Each folder is opened once.
std::vector<TListedSkin> ListSkins(const TGameFolders& folders, int iconWidth, int iconHeight);

// What the main window asks of the skin chooser when it becomes active.
class ISkinChoice {
public:
    virtual ~ISkinChoice() = default;
    // The folder of the entry the player selected, if any.
    virtual std::optional<std::string> SelectedSkin() const = 0;
    // Forgets the selection, so that a skin that failed is not tried again.
    virtual void DropChoice() = 0;
};
