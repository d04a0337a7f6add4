#include "platform/GameFolders.h"

#include "platform/ErrorReport.h"

#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace {

TGameFolders& FoldersInUse()
{
    static TGameFolders folders;
    return folders;
}

fs::path Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? fs::path(value) : fs::path();
}

}

TGameFolders FindGameFolders(const fs::path& program, const fs::path& dataHome)
{
    const fs::path programFolder = program.parent_path();
    const fs::path shipped = programFolder.parent_path() / "share" / "blokkari" / "skins";
    std::error_code error;
    if (!fs::is_directory(shipped, error))
        return {false, programFolder, {}};
    const fs::path gameFolder = dataHome / "blokkari";
    return {true, gameFolder, {gameFolder / "skins", shipped}};
}

fs::path DataHome()
{
    const fs::path configured = Environment("XDG_DATA_HOME");
    if (configured.is_absolute())
        return configured;
    return Environment("HOME") / ".local" / "share";
}

fs::path ProgramFile()
{
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error);
}

void EnterGameFolders(const TGameFolders& folders)
{
    std::error_code error;
    if (folders.Installed)
        fs::create_directories(folders.SkinFolders.front(), error);
    if (!error)
        fs::current_path(folders.GameFolder, error);
    if (error) {
        ReportError("cannot enter the game's folder " + folders.GameFolder.string() + ": " + error.message());
        return;
    }
    FoldersInUse() = folders;
}

const TGameFolders& GameFolders()
{
    return FoldersInUse();
}
