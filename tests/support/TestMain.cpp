#include "platform/Application.h"
#include "platform/DisplayScale.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

// Settings, desktop files and the display of every test stay in a folder of
// its own, whoever runs the binary.
int main(int argc, char** argv)
{
    const TempFolder home;
    setenv("HOME", home.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.Path() / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home.Path() / ".local" / "share").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
    UseWholeScaleFactors();
    QApplication application(argc, argv);
    // The windows are drawn as the program draws them.
    Application::SubstituteFormFont();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
