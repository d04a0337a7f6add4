#pragma once

#include "platform/GameFolders.h"

#include <string>
#include <vector>

// What a skin author hears from "blokkari --check-skin": every problem of a
// skin folder, the errors the game would raise at load and what loads but
// looks wrong.
struct TSkinProblem {
    bool Error = false;
    // The file of the skin folder the problem is in, and its line and entry
    // when it is one of the description file's.
    std::string File;
    int Line = 0;
    std::string Section;
    std::string Key;
    std::string Message;

    // "FOLDER/blokkari.ini:LINE: [section] KEY: error: message", or
    // "FOLDER/file: warning: message".
    std::string Text(const std::string& shownFolder) const;
};

// Loads the skin of the folder name among the game's folders, as the game
// does at its first load, and lists its problems in the order found.
std::vector<TSkinProblem> CheckSkin(const TGameFolders& folders, const std::string& folder);
