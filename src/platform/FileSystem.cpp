#include "platform/FileSystem.h"

#include "platform/GameFolders.h"
#include "rules/TextCase.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Every entry of the folder; an entry that cannot be read ends the listing.
void ForEachEntry(const fs::path& folder, const std::function<void(const fs::path&)>& visit)
{
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        visit(entry->path());
}

fs::path MatchInFolder(const fs::path& folder, const std::string& component)
{
    const fs::path asWritten = folder / component;
    std::error_code error;
    if (component == "." || component == ".." || fs::exists(asWritten, error))
        return asWritten;
    fs::path match = asWritten;
    ForEachEntry(folder.empty() ? fs::path(".") : folder, [&](const fs::path& entry) {
        if (match == asWritten && SameText(entry.filename().string(), component))
            match = folder / entry.filename();
    });
    return match;
}

// Each component of the relative path matched in turn, from the folder.
fs::path ResolveFrom(fs::path resolved, const fs::path& relative)
{
    for (const auto& component : relative)
        if (!component.empty())
            resolved = MatchInFolder(resolved, component.string());
    return resolved;
}

// The folder of the skin a path begins with, where the layout keeps skins
// apart from the game folder: the first of its skin folders that holds it.
std::optional<fs::path> SkinFolderOf(const fs::path& path)
{
    const fs::path first = *path.begin();
    if (path.is_absolute() || first == "." || first == "..")
        return std::nullopt;
    for (const fs::path& skins : GameFolders().SkinFolders) {
        const fs::path folder = MatchInFolder(skins, first.string());
        std::error_code error;
        if (fs::is_directory(folder, error))
            return folder;
    }
    return std::nullopt;
}

// The names of a folder's entries that are not hidden.
std::vector<std::string> VisibleNames(const fs::path& folder)
{
    std::vector<std::string> names;
    ForEachEntry(folder, [&](const fs::path& entry) {
        std::string name = entry.filename().string();
        if (!name.empty() && name.front() != '.')
            names.push_back(std::move(name));
    });
    return names;
}

}

fs::path ResolveFileName(const std::string& name)
{
    std::string slashed = name;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    const fs::path path(slashed);
    if (path.empty())
        return path;
    if (const std::optional<fs::path> skin = SkinFolderOf(path))
        return ResolveFrom(*skin, path.lexically_relative(*path.begin()));
    return ResolveFrom(path.root_path(), path.relative_path());
}

bool FileExists(const std::string& name)
{
    std::error_code error;
    return fs::is_regular_file(ResolveFileName(name), error);
}

bool SkinFileExists(const std::string& path, std::uintmax_t maxBytes)
{
    const std::size_t separator = path.find_first_of("\\/");
    if (separator == std::string::npos)
        return false;
    std::error_code error;
    const fs::path file = ResolveFileName(path);
    if (!fs::is_regular_file(file, error) || fs::file_size(file, error) > maxBytes || error)
        return false;
    const fs::path real = fs::canonical(file, error);
    const fs::path folder = fs::canonical(ResolveFileName(path.substr(0, separator)), error);
    if (error)
        return false;
    const auto [inFolder, inFile] = std::mismatch(folder.begin(), folder.end(), real.begin(), real.end());
    return inFolder == folder.end() && inFile != real.end();
}

bool DirectoryExists(const std::string& name)
{
    std::error_code error;
    return fs::is_directory(ResolveFileName(name), error);
}

bool MoveFile(const std::string& from, const std::string& to)
{
    std::error_code error;
    fs::rename(ResolveFileName(from), ResolveFileName(to), error);
    return !error;
}

std::vector<std::string> FindNames(const std::string& folder)
{
    std::vector<std::string> names = VisibleNames(ResolveFileName(folder));
    std::sort(names.begin(), names.end());
    names.insert(names.begin(), {".", ".."});
    return names;
}

std::vector<std::string> SkinFolderCandidates()
{
    if (GameFolders().SkinFolders.empty())
        return FindNames(".");
    std::vector<std::string> names;
    for (const fs::path& skins : GameFolders().SkinFolders)
        for (std::string& name : VisibleNames(skins))
            names.push_back(std::move(name));
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}
