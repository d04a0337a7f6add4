#include "platform/FileSystem.h"

#include "rules/TextCase.h"

#include <algorithm>
#include <functional>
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

}

fs::path ResolveFileName(const std::string& name)
{
    std::string slashed = name;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    fs::path resolved = fs::path(slashed).root_path();
    for (const auto& component : fs::path(slashed).relative_path())
        if (!component.empty())
            resolved = MatchInFolder(resolved, component.string());
    return resolved;
}

bool FileExists(const std::string& name)
{
    std::error_code error;
    return fs::is_regular_file(ResolveFileName(name), error);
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
    std::vector<std::string> names;
    ForEachEntry(ResolveFileName(folder), [&](const fs::path& entry) {
        std::string name = entry.filename().string();
        if (!name.empty() && name.front() != '.')
            names.push_back(std::move(name));
    });
    std::sort(names.begin(), names.end());
    names.insert(names.begin(), {".", ".."});
    return names;
}
