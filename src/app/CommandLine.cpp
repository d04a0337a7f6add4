/*
 * Answers the options that need no running game, handing the text back for the caller to print.
 * The help ends with the folders in use, so a player can see where tables and skins are looked
 * for. Other command lines give no value, among them --check-skin, which the help lists but this
 * code does not handle.
 */
#include "app/CommandLine.h"

#include "BuildSettings.h"

namespace {

std::string FolderList(const TGameFolders& folders)
{
    // Without separate skin folders, the game's own folder is shown as the place for skins.
    if (folders.SkinFolders.empty())
        return "  " + folders.GameFolder.string() + "\n";
    std::string list;
    for (const std::filesystem::path& skins : folders.SkinFolders)
        list += "  " + skins.string() + "\n";
    return list;
}

std::string Help(const TGameFolders& folders)
{
    return "Usage: blokkari [UL TABLE-FILE]\n"
           "A skinned tile-clearing puzzle: click a group of two or more bricks of one colour.\n\n"
           "  UL TABLE-FILE  open the high-score window on the table of that file's colour count\n"
           "                 (hiN.bkx), ready to send it to the high-score server\n"
           "  --check-skin FOLDER\n"
           "                 load the skin of FOLDER as the game does and list its problems\n"
           "  --help         show this text and the folders in use\n"
           "  --version      show the version\n\n"
           + std::string(folders.Installed ? "Installed layout" : "Portable layout")
           + ": high-score tables in\n  " + folders.GameFolder.string() + "\nskins looked up in\n"
           + FolderList(folders);
}

}

std::optional<std::string> CommandLineAnswer(const std::vector<std::string>& arguments, const TGameFolders& folders)
{
    // The option must stand alone: "--help" with a second argument gets no answer.
    if (arguments.size() != 1)
        return std::nullopt;
    if (arguments[0] == "--help")
        return Help(folders);
    if (arguments[0] == "--version")
        return std::string("Blokkari ") + BuildSettings::Version + "\n";
    return std::nullopt;
}
