#include "mainwindow/InitSettings.h"

#include "platform/FileAssociation.h"
#include "platform/FileSystem.h"
#include "platform/GameFolders.h"
#include "platform/SettingsKey.h"
#include "rules/SkinPaths.h"

namespace {

// A skin that has gone from the program's folder is not corrected in the store:
// it may come back, and the skin loader records what it really applies.
bool SkinPresent(const std::string& skin)
{
    return IsSkinFolderName(skin) && (FileExists(skin) || DirectoryExists(skin));
}

}

std::string StartingSkin()
{
    const std::string skin = SettingsKey::ReadFileName("SelectedSkin");
    if (skin.empty() || (skin != "default" && !SkinPresent(skin)))
        return "default";
    return skin;
}

void InitSettings()
{
    // An installed game's package registers its files with the desktop itself.
    if (!GameFolders().Installed)
        FileAssociation::Write(FileAssociation::ProgramPath());
}
