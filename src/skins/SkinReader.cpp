#include "skins/SkinReader.h"

#include "platform/AnsiText.h"
#include "platform/FileSystem.h"
#include "rules/Exception.h"
#include "rules/IniFile.h"
#include "rules/LevelActionReader.h"
#include "rules/SkinPaths.h"
#include "skins/SkinFiles.h"
#include "skins/SkinSections.h"

#include <cstdint>

namespace {

// A folder without a description file is no skin: say which is wrong.
IniFile ReadDescription(const std::string& folder)
{
    if (!IsSkinFolderName(folder) || !DirectoryExists(folder))
        throw Exception("The skin folder \"" + DiskNameText(folder) + "\" is missing");
    const std::string path = folder + "\\blokkari.ini";
    if (!SkinFileExists(path, UINTMAX_MAX))
        throw Exception("The skin folder \"" + DiskNameText(folder) + "\" has no blokkari.ini");
    if (!SkinFileExists(path, MaxDescriptionBytes))
        throw Exception("The blokkari.ini of the skin folder \"" + DiskNameText(folder) + "\" is larger than 1 MiB");
    return IniFile(ResolveFileName(path));
}

}

std::optional<TSkinLoad> ReadSkin(const std::string& folder, const TSkinGame& game,
                                  const decltype(TSkinLoad::EntryFailed)& entryFailed)
{
    const IniFile description = ReadDescription(folder);
    TSkinLoad load;
    load.Skin.FSkinFolder = folder;
    load.EntryFailed = entryFailed;
    const bool mayChangeColours = game.Initial || game.MayChangeColours;
    const auto refuses = [&](int colourCount) { return !mayChangeColours && colourCount != game.ColourCount; };
    if (!ReadSquares(load, description.ReadSectionValues("squares"), refuses))
        return std::nullopt;
    if (game.Initial && !load.HasBricks)
        Attempt(load, "squares", "", [&] {
            throw Exception("The skin \"" + DiskNameText(folder)
                            + "\" cannot be used: its blokkari.ini has no SQUARES entry in section [squares]");
        });
    ReadImages(load, description.ReadSectionValues("images"));
    ReadEntryFields(load, description.ReadSectionValues("entryfields"));
    ReadAudio(load, description.ReadSectionValues("audio"));
    load.Skin.FLevelActions = ReadLevelActions(description);
    return load;
}
