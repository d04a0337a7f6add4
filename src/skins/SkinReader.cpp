#include "skins/SkinReader.h"

#include "platform/FileSystem.h"
#include "rules/Exception.h"
#include "rules/IniFile.h"
#include "rules/LevelActionReader.h"
#include "rules/SkinPaths.h"
#include "skins/SkinSections.h"

namespace {

IniFile ReadDescription(const std::string& folder)
{
    const std::string path = folder + "\\blokkari.ini";
    return IsSkinFilePath(path) ? IniFile(ResolveFileName(path)) : IniFile::FromText({});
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
            throw Exception("The skin \"" + folder
                            + "\" cannot be used: its blokkari.ini has no SQUARES entry in section [squares]");
        });
    ReadImages(load, description.ReadSectionValues("images"));
    ReadEntryFields(load, description.ReadSectionValues("entryfields"));
    ReadAudio(load, description.ReadSectionValues("audio"));
    load.Skin.FLevelActions = ReadLevelActions(description);
    return load;
}
