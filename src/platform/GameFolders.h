#pragma once

#include <filesystem>
#include <vector>

// Where the game keeps its skins and tables. A portable copy keeps both in
// the program's folder. An installed one (its shipped skins in
// ../share/blokkari/skins beside the program) keeps the player's tables and
// downloaded skins in $XDG_DATA_HOME/blokkari, the game folder, and reads the
// shipped skins where they were installed.
struct TGameFolders {
    bool Installed = false;
    // The current directory while the game runs: the table files live here.
    std::filesystem::path GameFolder;
    // Where a skin's folder name is looked up, in order; none: the game folder.
    std::vector<std::filesystem::path> SkinFolders;
};

// The layout of the program at that path, the player's data under dataHome.
TGameFolders FindGameFolders(const std::filesystem::path& program, const std::filesystem::path& dataHome);

// $XDG_DATA_HOME, or ~/.local/share when it is unset or not absolute.
std::filesystem::path DataHome();

// The running program's own file.
std::filesystem::path ProgramFile();

// Makes the folders the ones in use: the game folder (made when missing, with
// its skins folder when installed) becomes the current directory. When that
// fails, the reason is reported on standard error and the folders stay as
// they were.
void EnterGameFolders(const TGameFolders& folders);

// The folders in use; a portable layout in the current directory until one is entered.
const TGameFolders& GameFolders();
