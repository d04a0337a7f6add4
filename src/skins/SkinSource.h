#pragma once

#include "platform/Bitmap.h"
#include "platform/FileSystem.h"
#include "platform/GameFolders.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// How large a skin's files may be.
inline constexpr std::uintmax_t MaxPictureBytes = std::uintmax_t{64} << 20;
inline constexpr std::uintmax_t MaxSoundBytes = std::uintmax_t{16} << 20;
inline constexpr std::uintmax_t MaxDescriptionBytes = std::uintmax_t{1} << 20;
// An icon is decoded only when its header claims no more than this each way.
inline constexpr int MaxIconSide = 256;
// The pictures a skin holds at once, four bytes a pixel as their headers
// claim; the note pictures and the icon are not among them.
inline constexpr std::uint64_t MaxSkinPictureBytes = std::uint64_t{256} << 20;

// Every file of one skin: its folder and its base skin's, each opened once
// among the game's skin folders. A file is named as the description names it,
// found in any letter case once, opened beneath its folder and checked on the
// open file, and its bytes go to the decoders. A name that would leave the
// folder, a link out of it, a file that is no regular file or is larger than
// its kind allows: each is a missing file.
class TSkinSource {
public:
    // The skin folder of that name; none when the game's folders hold none.
    static std::optional<TSkinSource> Open(const TGameFolders& folders, const std::string& folder);

    const std::string& Folder() const { return FFolder; }
    const std::string& BaseFolder() const { return FBaseFolder; }
    // The base skin from now on: the files missing from the skin are taken
    // from it. A name that is not one folder name lends nothing.
    void SetBase(const std::string& folder);

    // The skin's own file; none when it is missing.
    std::optional<TFile> OwnFile(const std::string& name, std::uintmax_t maxBytes) const;
    // The names of the skin folder's regular files that are not hidden, by byte value.
    std::vector<std::string> OwnFileNames() const;

    // The bytes of a file of the skin, else of the base skin. Raises "Cannot
    // open file %s", naming the skin's path or, when the base was looked in,
    // the base's, for a file missing from both or one that cannot be read.
    std::vector<char> Read(const std::string& name, std::uintmax_t maxBytes) const;
    // The same bytes; none when the file is missing or cannot be read.
    std::optional<std::vector<char>> ReadIfPresent(const std::string& name, std::uintmax_t maxBytes) const;

    // A picture the skin holds: read, counted against MaxSkinPictureBytes from
    // its header and decoded. Raises as Read, "Bitmap image is not valid", or,
    // past the bound, a message that names the skin and the bound.
    Bitmap Picture(const std::string& name);
    // A picture of that size is no longer held: a level action replaced it.
    void Released(int width, int height);

    // Called with the name of a file as the disk spells it, once it is found
    // and before it is opened: the moment a test swaps the file.
    std::function<void(const std::string&)> BeforeOpen;

private:
    struct TFound;

    TSkinSource(TGameFolders folders, std::string folder, TFolder skin);
    std::optional<TFile> OpenIn(const TFolder& folder, const std::string& name, std::uintmax_t maxBytes) const;
    TFound Find(const std::string& name, std::uintmax_t maxBytes) const;

    TGameFolders FFolders;
    std::string FFolder;
    TFolder FSkin;
    std::string FBaseFolder;
    std::optional<TFolder> FBase;
    std::uint64_t FPictureBytes = 0;
};

// Whether the game's folders hold an entry of that skin name, of any kind.
bool HasSkinEntry(const TGameFolders& folders, const std::string& folder);
// Every name the game's folders hold that may be a skin's, by byte value: in
// a portable layout "." and ".." first, then the game folder's names; in an
// installed one the names of all skin folders, each once.
std::vector<std::string> SkinFolderCandidates(const TGameFolders& folders);
