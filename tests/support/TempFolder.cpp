/*
 * Makes a uniquely named folder for a test and deletes it afterwards; the derived class also moves
 * the current directory there and back.
 */
#include "support/TempFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "blokkari-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    FPath = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
}

TempCurrentFolder::TempCurrentFolder() : FPrevious(std::filesystem::current_path())
{
    std::filesystem::current_path(Path());
}

// Runs before the base destructor, so the process has left the folder when it is removed.
TempCurrentFolder::~TempCurrentFolder()
{
    std::error_code ignored;
    std::filesystem::current_path(FPrevious, ignored);
}
