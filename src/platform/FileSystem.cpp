#include "platform/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

fs::path MatchInFolder(const fs::path& folder, const std::string& component)
{
    const fs::path asWritten = folder / component;
    std::error_code error;
    if (component == "." || component == ".." || fs::exists(asWritten, error))
        return asWritten;
    const fs::path searched = folder.empty() ? fs::path(".") : folder;
    for (const auto& entry : fs::directory_iterator(searched, error)) {
        const std::string found = entry.path().filename().string();
        if (SameIgnoringCase(found, component))
            return folder / found;
    }
    return asWritten;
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
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(ResolveFileName(folder), error)) {
        std::string name = entry.path().filename().string();
        if (!name.empty() && name.front() != '.')
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    names.insert(names.begin(), {".", ".."});
    return names;
}
