/*
 * Builds the list of files the site serves, once, and finds them in it by path or by name. Each
 * file carries a fingerprint of its bytes, which goes into the query of its address, so that
 * changed bytes give a new address. The lookups and the addresses share that one list.
 */
#include "server/SiteFiles.h"

#include "server/PageStyle.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr std::string_view SitePath = "/site/";
constexpr std::string_view IconName = "favicon.png";

// FNV-1a of the bytes, in hexadecimal.
std::string Fingerprint(std::string_view bytes)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        // Through unsigned char, since a negative char would widen with its high bits set and
        // change the hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    static constexpr char Hex[] = "0123456789abcdef";
    std::string text;
    // From the top four bits down: sixteen digits whatever the value, leading zeros included.
    for (int shift = 60; shift >= 0; shift -= 4)
        text += Hex[(hash >> shift) & 0xF];
    return text;
}

TSiteFile Served(std::string_view name, std::string_view contentType, std::string bytes)
{
    std::string version = Fingerprint(bytes);
    return {std::string(name), std::string(contentType), std::move(bytes), std::move(version)};
}

const TSiteFile* Named(const std::vector<TSiteFile>& files, std::string_view name)
{
    const auto found = std::find_if(files.begin(), files.end(), [&](const TSiteFile& file) { return file.Name == name; });
    return found == files.end() ? nullptr : &*found;
}

// The pictures, then the stylesheet, which links the bricks by their address.
const std::vector<TSiteFile>& Files()
{
    static const std::vector<TSiteFile> files = [] {
        std::vector<TSiteFile> made;
        for (const TEmbeddedFile& picture : EmbeddedSiteFiles())
            made.push_back(Served(picture.Name, "image/png", std::string(picture.Bytes)));
        // Points into the vector, so the address is built from it before the next push_back, which
        // may move the files.
        const TSiteFile* bricks = Named(made, "bricks.png");
        const std::string bricksAddress = std::string(SitePath) + bricks->Name + "?" + VersionQuery(*bricks);
        made.push_back(Served("site.css", "text/css; charset=utf-8", Stylesheet(bricksAddress)));
        return made;
    }();
    return files;
}

}

const TSiteFile* FindSiteFile(std::string_view path)
{
    if (path == "/favicon.png" || path == "/favicon.ico")
        return Named(Files(), IconName);
    if (!path.starts_with(SitePath))
        return nullptr;
    // Names are compared whole, so the path must come without its query.
    return Named(Files(), path.substr(SitePath.size()));
}

std::string SiteFileAddress(std::string_view name)
{
    // The name must be that of a file in the list.
    const TSiteFile* file = Named(Files(), name);
    return std::string(SitePath) + file->Name + "?" + VersionQuery(*file);
}

std::string VersionQuery(const TSiteFile& file)
{
    return "v=" + file.Version;
}
