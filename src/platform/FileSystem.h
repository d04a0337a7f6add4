#pragma once

#include <filesystem>
#include <string>
#include <vector>

// File names as the program writes them ("default\bg.bmp"), relative to the
// current directory, in the disk's own bytes. Both "\" and "/" separate; a component that does not exist
// as written matches an entry of the same name in another letter case, since
// skins are authored on case-insensitive systems.
std::filesystem::path ResolveFileName(const std::string& name);

bool FileExists(const std::string& name);
bool DirectoryExists(const std::string& name);

// A plain move within the file system; false when it failed.
bool MoveFile(const std::string& from, const std::string& to);

// The names in a folder as a file search finds them: "." and ".." first, then
// every name that is not hidden, sorted by byte value.
std::vector<std::string> FindNames(const std::string& folder);
