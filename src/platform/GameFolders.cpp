/*
 * Picks the portable or the installed layout by whether shipped skins are found near the program,
 * and makes the folders that layout writes to.
 */
#include "platform/GameFolders.h"

#include "platform/ErrorReport.h"

#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::path Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? fs::path(value) : fs::path();
}

}

TGameFolders PortableFolders(const fs::path& folder)
{
    return {false, folder, {}};
}

TGameFolders FindGameFolders(const fs::path& program, const fs::path& dataHome)
{
    const fs::path programFolder = program.parent_path();
    // For /usr/bin/blokkari this is /usr/share/blokkari/skins.
    const fs::path shipped = programFolder.parent_path() / "share" / "blokkari" / "skins";
    std::error_code error;
    if (!fs::is_directory(shipped, error))
        return PortableFolders(programFolder);
    const fs::path gameFolder = dataHome / "blokkari";
    return {true, gameFolder, {gameFolder / "skins", shipped}};
}

fs::path DataHome()
{
    const fs::path configured = Environment("XDG_DATA_HOME");
    // An unset variable gives an empty path, which is not absolute either, so it falls through to
    // HOME.
    if (configured.is_absolute())
        return configured;
    return Environment("HOME") / ".local" / "share";
}

fs::path ProgramFile()
{
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error);
}

void MakeGameFolders(const TGameFolders& folders)
{
    std::error_code error;
    // The player's skins folder comes first in the list and lies inside the game folder, so making
    // it makes both.
    fs::create_directories(folders.Installed ? folders.SkinFolders.front() : folders.GameFolder, error);
    if (error)
        ReportError("cannot make the game's folder " + folders.GameFolder.string() + ": " + error.message());
}
