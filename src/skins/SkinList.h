#pragma once

#include "platform/Bitmap.h"

#include <optional>
#include <string>
#include <vector>

// The skins of the program's folder as the skin chooser lists them.

// Every folder name that holds a "blokkari.ini", in the order a file search
// gives them: by byte value, "." and ".." first.
std::vector<std::string> SkinFolders();

// The skin's "sm_icon.bmp" at the size, scaled when it has another; none
// when the skin has no readable icon.
std::optional<Bitmap> SkinIcon(const std::string& folder, int width, int height);

// What the main window asks of the skin chooser when it becomes active.
class ISkinChoice {
public:
    virtual ~ISkinChoice() = default;
    // The folder of the entry the player selected, if any.
    virtual std::optional<std::string> SelectedSkin() const = 0;
    // Forgets the selection, so that a skin that failed is not tried again.
    virtual void DropChoice() = 0;
};
