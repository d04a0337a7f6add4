#pragma once

#include <string>

// A skin comes from the internet, so the names its description file gives stay
// inside the program's folders.

// A folder name is one name in the program's folder, or "." for the program's
// folder itself (the skin chooser lists it): no separator, not "..".
bool IsFolderName(const std::string& name);
// A skin folder the player chose from the list, now or before: a folder name,
// or ".." for the parent folder, which the list offers as well. A base skin
// named by a description file never gets this far.
bool IsSkinFolderName(const std::string& name);
// A file name stays inside its skin folder: relative, without a ".." component.
bool IsFileNameInside(const std::string& name);
// A file of a skin as the loader names it: a skin folder name, a backslash and
// a file name that stays inside that folder.
bool IsSkinFilePath(const std::string& path);
