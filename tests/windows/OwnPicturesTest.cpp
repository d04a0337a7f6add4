/*
 * Checks that building the about and high score windows leaves Qt's image format plugins unloaded,
 * by asking the dynamic loader which of them are in the process before and after.
 */
#include "about/About.h"
#include "highscores/HiScore.h"
#include "support/TempFolder.h"
#include "support/TestServices.h"

#include <QDir>
#include <QLabel>
#include <QLibraryInfo>
#include <QToolButton>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> LoadedImagePlugins()
{
    std::vector<std::string> loaded;
    const QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/imageformats"));
    for (const QString& name : plugins.entryList({QStringLiteral("*.so")}, QDir::Files)) {
        // RTLD_NOLOAD gives a handle only if the library is already in the process, so asking
        // loads nothing. Such a handle still counts as a reference, hence the dlclose below.
        void* library = dlopen(plugins.filePath(name).toLocal8Bit().constData(), RTLD_LAZY | RTLD_NOLOAD);
        if (library == nullptr)
            continue;
        loaded.push_back(name.toStdString());
        dlclose(library);
    }
    return loaded;
}

// Guessing the format of a picture loads every image plugin there is; the
// windows' own pictures are PNG by name, and the skins' BMP.
TEST(OwnPictures, BuildingTheWindowsLoadsNoImagePlugin)
{
    ASSERT_EQ(LoadedImagePlugins(), std::vector<std::string>{}) << "loaded before the windows were built";
    const TTestServices services;
    const TForm2 about(services, TGameFolders{});
    const TempFolder tables;
    const TForm3 highScores(services, tables.Path(), {});
    EXPECT_EQ(LoadedImagePlugins(), std::vector<std::string>{});
    // Without pictures the plugin check would prove nothing, so both windows must really have
    // theirs.
    EXPECT_FALSE(about.Image1->pixmap().isNull());
    EXPECT_FALSE(highScores.SpeedButton5->icon().isNull());
}

}
