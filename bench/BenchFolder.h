#pragma once

#include "platform/GameFolders.h"

#include <filesystem>

// A working folder of its own, the current directory while it lives, with a
// copy of the shipped default skin selected; settings and desktop files stay
// inside it.
class TBenchFolder {
public:
    TBenchFolder();
    ~TBenchFolder();
    TBenchFolder(const TBenchFolder&) = delete;
    TBenchFolder& operator=(const TBenchFolder&) = delete;

    static bool HasShippedSkin();
    // The folder as a portable game's folder.
    TGameFolders Folders() const { return PortableFolders(FFolder); }

private:
    std::filesystem::path FFolder;
    std::filesystem::path FPrevious;
};
