#pragma once

#include <span>
#include <string>
#include <string_view>

// A file compiled into the server: its name and its bytes.
struct TEmbeddedFile {
    std::string_view Name;
    std::string_view Bytes;
};

// The site's pictures as the generator in tools/ renders them (made into
// code at build time by EmbedFiles.cmake): "logo.png", "bricks.png",
// "favicon.png".
std::span<const TEmbeddedFile> EmbeddedSiteFiles();

// A file the site serves as it is: the stylesheet and the pictures.
struct TSiteFile {
    std::string Name;
    std::string ContentType;
    std::string Bytes;
    // Changes with the bytes: a page links the file with it.
    std::string Version;
};

// The file at the path: "/site/NAME" for each, and "/favicon.png" or
// "/favicon.ico" for the icon; nothing for another path.
const TSiteFile* FindSiteFile(std::string_view path);

// The address a page links the file by: its path with its version as the
// query ("/site/logo.png?v=..."), so that a browser may keep it for long and
// still fetches a new one.
std::string SiteFileAddress(std::string_view name);

// The query of a file's address that names its current version.
std::string VersionQuery(const TSiteFile& file);
