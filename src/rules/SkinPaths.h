#pragma once

#include <string>

// A skin comes from the internet, so the names its description file gives stay
// inside the program's folders.

// A folder name is one name in the program's folder, or "." for the program's
// folder itself (the skin chooser lists it): no separator, not "..".
bool IsFolderName(const std::string& name);
// A file name stays inside its skin folder: relative, without a ".." component.
bool IsFileNameInside(const std::string& name);
// A file of a skin as the loader names it: a folder name, a backslash and a
// file name that stays inside that folder.
bool IsSkinFilePath(const std::string& path);
