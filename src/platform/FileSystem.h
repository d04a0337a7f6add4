#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Files inside a folder that is opened once. A name is written as the program
// writes it ("sub\bg.bmp"): both "\" and "/" separate, and a component that
// does not exist as written matches an entry of the same name in another
// letter case, since skins are authored on case-insensitive systems. Names are
// the disk's own bytes. A file is opened beneath the folder's handle and its
// kind and size are read on the open file, so nothing can change between the
// check and the read.

// An open descriptor, closed with its owner.
class TFileHandle {
public:
    TFileHandle() = default;
    explicit TFileHandle(int descriptor) : FDescriptor(descriptor) {}
    TFileHandle(TFileHandle&& other) noexcept;
    TFileHandle& operator=(TFileHandle&& other) noexcept;
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    ~TFileHandle();

    int Get() const { return FDescriptor; }
    explicit operator bool() const { return FDescriptor >= 0; }

private:
    int FDescriptor = -1;
};

// A regular file opened beneath its folder.
class TFile {
public:
    std::uintmax_t Size() const { return FSize; }
    // The file's bytes, at most its size when it was opened; none when it may
    // not be read.
    std::optional<std::vector<char>> ReadAll() const;

private:
    friend class TFolder;
    TFile(TFileHandle handle, std::uintmax_t size) : FHandle(std::move(handle)), FSize(size) {}

    TFileHandle FHandle;
    std::uintmax_t FSize;
};

// How a name is opened beneath a folder: by the kernel (openat2 with
// RESOLVE_BENEATH, or a walk where the kernel lacks it), or always by the walk
// of single O_NOFOLLOW opens that follows each link by hand. Either way a link
// is followed only while it stays inside the folder.
enum class TBeneath { Kernel, Walk };

class TFolder {
public:
    // The folder at the path, links followed; none when it is no folder.
    static std::optional<TFolder> Open(const std::filesystem::path& path, TBeneath beneath = TBeneath::Kernel);

    // The name as the disk spells it ("Sub/Bg.bmp"); none when a component is
    // missing; "." for an empty name, the folder itself.
    std::optional<std::string> Find(const std::string& name) const;
    // The regular file of the disk's name beneath the folder, of at most
    // maxBytes; none for anything else: a link out of the folder, a pipe, a
    // device, a folder, a larger file. Nothing but a regular file is ever
    // opened for reading.
    std::optional<TFile> OpenFile(const std::string& diskName, std::uintmax_t maxBytes) const;
    // The folder of the disk's name in this one, links followed wherever they lead.
    std::optional<TFolder> OpenFolder(const std::string& diskName) const;
    // Moves an entry to a new name in the folder; false when that failed.
    bool Move(const std::string& diskName, const std::string& newName) const;

    // The names of the entries that are not hidden, by byte value.
    std::vector<std::string> Names() const;

private:
    TFolder(TFileHandle handle, TBeneath beneath) : FHandle(std::move(handle)), FBeneath(beneath) {}
    TFileHandle OpenBeneath(const std::string& diskName) const;
    std::optional<std::string> MatchInFolder(const std::string& folder, const std::string& component) const;

    TFileHandle FHandle;
    TBeneath FBeneath;
};
