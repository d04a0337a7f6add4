#include "BenchFolder.h"

#include "platform/SettingsKey.h"

#include <cstdlib>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// One folder for each benchmark of the run: what the desktop tools of the
// last one still write as it goes does not meet the next.
fs::path NewFolder()
{
    static int made = 0;
    return fs::temp_directory_path()
        / ("blokkari-bench-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
}

}

TBenchFolder::TBenchFolder()
    : FFolder(NewFolder()),
      FPrevious(fs::current_path())
{
    fs::create_directories(FFolder);
    setenv("HOME", FFolder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (FFolder / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (FFolder / "data").c_str(), 1);
    fs::copy(fs::path(BLOKKARI_PROGRAM_DIR) / "default", FFolder / "default", fs::copy_options::recursive);
    fs::current_path(FFolder);
    SettingsKey::Write("SelectedSkin", "default");
}

TBenchFolder::~TBenchFolder()
{
    std::error_code error;
    fs::current_path(FPrevious, error);
    fs::remove_all(FFolder, error);
}

bool TBenchFolder::HasShippedSkin()
{
    return fs::exists(fs::path(BLOKKARI_PROGRAM_DIR) / "default" / "blokkari.ini");
}
