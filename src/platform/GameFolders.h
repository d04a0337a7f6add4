#pragma once

#include <filesystem>
#include <vector>

// Where the game keeps its skins and tables: one value, made at start and
// handed to whoever needs it. A portable copy keeps both in the program's
// folder. An installed one (its shipped skins in ../share/blokkari/skins
// beside the program) keeps the player's tables and downloaded skins in
// $XDG_DATA_HOME/blokkari, the game folder, and reads the shipped skins where
// they were installed.
struct TGameFolders {
    bool Installed = false;
    // The table files live here; the skin names "." and ".." are this folder and its parent.
    std::filesystem::path GameFolder;
    // Where a skin's folder name is looked up, in order; none: the game folder.
    std::vector<std::filesystem::path> SkinFolders;
};

// The portable layout in that folder: tables and skins side by side.
TGameFolders PortableFolders(const std::filesystem::path& folder);

// The layout of the program at that path, the player's data under dataHome.
TGameFolders FindGameFolders(const std::filesystem::path& program, const std::filesystem::path& dataHome);

// $XDG_DATA_HOME, or ~/.local/share when it is unset or not absolute.
std::filesystem::path DataHome();

// The running program's own file.
std::filesystem::path ProgramFile();

// Makes the game folder when it is missing, with its skins folder when
// installed. When that fails, the reason is reported on standard error: the
// game still plays its shipped skins, and saving a table says why it fails.
void MakeGameFolders(const TGameFolders& folders);
