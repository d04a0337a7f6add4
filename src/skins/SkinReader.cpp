/*
 * Reads a whole skin into a TSkinLoad without touching the skin in use. The source is opened
 * first, since the description and the section readers fetch their files through it; the sections
 * follow, with [squares] in front because it can end the load and sets values the images need. A
 * missing folder or an unusable description raises even when a checker listens, as those steps run
 * outside Attempt.
 */
#include "skins/SkinReader.h"

#include "platform/AnsiText.h"
#include "rules/Exception.h"
#include "rules/IniFile.h"
#include "rules/LevelActionReader.h"
#include "skins/SkinSections.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace {

std::unique_ptr<TSkinSource> OpenSkin(const TGameFolders& folders, const std::string& folder)
{
    std::optional<TSkinSource> source = TSkinSource::Open(folders, folder);
    if (!source)
        throw Exception("The skin folder \"" + DiskNameText(folder) + "\" is missing");
    return std::make_unique<TSkinSource>(std::move(*source));
}

}

// A folder without a description file is no skin: say which is wrong. One
// that cannot be read reads as a file without sections.
IniFile ReadDescription(const TSkinSource& source)
{
    // Opened without a size limit, so that a file that is too large gets its own message instead
    // of passing for a missing one.
    const std::optional<TFile> file = source.OwnFile("blokkari.ini", UINTMAX_MAX);
    if (!file)
        throw Exception("The skin folder \"" + DiskNameText(source.Folder()) + "\" has no blokkari.ini");
    if (file->Size() > MaxDescriptionBytes)
        throw Exception("The blokkari.ini of the skin folder \"" + DiskNameText(source.Folder())
                        + "\" is larger than 1 MiB");
    const std::optional<std::vector<char>> text = file->ReadAll();
    return IniFile::FromText(text ? std::string(text->begin(), text->end()) : std::string());
}

std::optional<TSkinLoad> ReadSkin(const TGameFolders& folders, const std::string& folder, const TSkinGame& game,
                                  const decltype(TSkinLoad::EntryFailed)& entryFailed)
{
    TSkinLoad load;
    load.Skin.FSource = OpenSkin(folders, folder);
    const IniFile description = ReadDescription(load.Source());
    load.Skin.FSkinFolder = folder;
    // This has to be set before the first section is read, since Attempt decides by it whether to
    // report or to raise.
    load.EntryFailed = entryFailed;
    const bool mayChangeColours = game.Initial || game.MayChangeColours;
    const auto refuses = [&](int colourCount) { return !mayChangeColours && colourCount != game.ColourCount; };
    if (!ReadSquares(load, description.ReadSectionValues("squares"), refuses))
        return std::nullopt;
    // Run through Attempt, so that a checker hears of the missing entry and the other sections are
    // still read.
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
