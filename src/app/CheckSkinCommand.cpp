/*
 * Checks one skin from the command line: the path is split into a parent, taken as the game's
 * folder, and the skin's own name, and the error count decides the exit code.
 */
#include "app/CheckSkinCommand.h"

#include "skins/SkinCheck.h"

#include <QGuiApplication>
#include <QtGlobal>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

int CheckSkinCommand(const std::string& folder, int argc, char** argv)
{
    // The skin is read as the game reads it: its folder one name in a portable game's folder.
    const fs::path path = fs::path(folder).lexically_normal();
    // "skins/Red/" ends in an empty file name, so its parent, "skins/Red", is taken.
    const fs::path skin = path.has_filename() ? path : path.parent_path();
    const TGameFolders folders = PortableFolders(skin.has_parent_path() ? skin.parent_path() : fs::path("."));
    // Must come before the application object, which picks its platform when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    const QGuiApplication application(argc, argv);
    int errors = 0;
    int warnings = 0;
    for (const TSkinProblem& problem : CheckSkin(folders, skin.filename().string())) {
        std::printf("%s\n", problem.Text(skin.string()).c_str());
        ++(problem.Error ? errors : warnings);
    }
    std::printf("%s: %d error%s, %d warning%s\n", skin.string().c_str(), errors, errors == 1 ? "" : "s", warnings,
        warnings == 1 ? "" : "s");
    return errors > 0 ? 1 : 0;
}
