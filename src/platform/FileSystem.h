#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// File names as the program writes them ("default\bg.bmp"), relative to the
// current directory, in the disk's own bytes; a name that begins with a skin's
// folder name is looked up in the layout's skin folders first (see GameFolders).
// Both "\" and "/" separate; a component that does not exist
// as written matches an entry of the same name in another letter case, since
// skins are authored on case-insensitive systems.
std::filesystem::path ResolveFileName(const std::string& name);

bool FileExists(const std::string& name);
// A file of a skin as the loader names it ("folder\file", the name already
// checked): a regular file whose real path, links resolved, lies inside the
// real path of its folder, at most maxBytes long. Anything else, a link out
// of the folder, a pipe or a device among them, counts as missing.
bool SkinFileExists(const std::string& path, std::uintmax_t maxBytes);
bool DirectoryExists(const std::string& name);

// A plain move within the file system; false when it failed.
bool MoveFile(const std::string& from, const std::string& to);

// The names in a folder as a file search finds them: "." and ".." first, then
// every name that is not hidden, sorted by byte value.
std::vector<std::string> FindNames(const std::string& folder);

// Every name that may be a skin's folder, sorted by byte value: in a portable
// layout the game folder's names as FindNames lists them, in an installed one
// the names of all skin folders, each once.
std::vector<std::string> SkinFolderCandidates();
