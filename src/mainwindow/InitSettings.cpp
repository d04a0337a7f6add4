#include "mainwindow/InitSettings.h"

#include "platform/FileAssociation.h"
#include "platform/SettingsKey.h"
#include "skins/SkinSource.h"

// A skin that has gone from the skin folders is not corrected in the store:
// it may come back, and the skin loader records what it really applies.
std::string StartingSkin(const TGameFolders& folders)
{
    const std::string skin = SettingsKey::ReadFileName("SelectedSkin");
    if (skin.empty() || (skin != "default" && !HasSkinEntry(folders, skin)))
        return "default";
    return skin;
}

void InitSettings(const TGameFolders& folders)
{
    // An installed game's package registers its files with the desktop itself.
    if (!folders.Installed)
        FileAssociation::Write(FileAssociation::ProgramPath());
}
