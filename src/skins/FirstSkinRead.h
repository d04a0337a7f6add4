#pragma once

#include "platform/GameFolders.h"
#include "skins/TSkinLoad.h"

#include <future>
#include <optional>
#include <string>

// The skin the game starts with, read on a thread of its own while the
// application connects to the display: reading a skin needs neither the
// display nor the fonts. A skin read whole is recorded as the selected one
// there too. The main window takes it over once it is built.
class TFirstSkinRead {
public:
    TFirstSkinRead(const TGameFolders& folders, std::string folder);

    const std::string& Folder() const { return FFolder; }
    // Waits for the reading; raises what the reading raised. Taken once.
    std::optional<TSkinLoad> Take();

private:
    std::string FFolder;
    std::future<std::optional<TSkinLoad>> FLoad;
};
