/*
 * Finds and reads a skin's files, from the skin's own folder first and from its base skin's
 * second. Open finds the folder and SetBase may add a base; after that Read, ReadIfPresent and
 * Picture all go through Find, which checks the name, tries both folders and notes the path for a
 * message. Picture also keeps a running total of the decoded size, which Released lowers again.
 * The functions at the end list and test skin names without opening a skin.
 */
#include "skins/SkinSource.h"

#include "platform/AnsiText.h"
#include "rules/Exception.h"
#include "rules/SkinPaths.h"

#include <algorithm>
#include <utility>

namespace fs = std::filesystem;

namespace {

// "." and ".." are the game folder and its parent; any other name is looked
// for in the skin folders, in order.
std::vector<fs::path> LookupFolders(const TGameFolders& folders, const std::string& folder)
{
    if (folder == "." || folder == ".." || folders.SkinFolders.empty())
        return {folders.GameFolder};
    return folders.SkinFolders;
}

// The first of the lookup folders that holds a folder of that name, in any
// letter case; the skin folder itself may be a link.
std::optional<TFolder> OpenSkinFolder(const TGameFolders& folders, const std::string& folder)
{
    if (!IsSkinFolderName(folder))
        return std::nullopt;
    for (const fs::path& lookup : LookupFolders(folders, folder)) {
        const std::optional<TFolder> holder = TFolder::Open(lookup);
        const std::optional<std::string> name = holder ? holder->Find(folder) : std::nullopt;
        // An entry of that name that cannot be opened as a folder does not end the search; the
        // next lookup folder is tried.
        if (std::optional<TFolder> skin = name ? holder->OpenFolder(*name) : std::nullopt)
            return skin;
    }
    return std::nullopt;
}

// Four bytes a pixel, so 640 by 480 takes 1,228,800; a negative side counts as 0. The factors are
// widened before multiplying, and even two sides of the largest int fit into 64 bits.
std::uint64_t PictureBytes(int width, int height)
{
    return std::uint64_t{4} * static_cast<std::uint64_t>(std::max(width, 0))
        * static_cast<std::uint64_t>(std::max(height, 0));
}

}

// The file found for a name, and the path that names it in a message.
struct TSkinSource::TFound {
    std::optional<TFile> File;
    std::string Path;
};

TSkinSource::TSkinSource(TGameFolders folders, std::string folder, TFolder skin)
    : FFolders(std::move(folders)), FFolder(std::move(folder)), FSkin(std::move(skin))
{
}

std::optional<TSkinSource> TSkinSource::Open(const TGameFolders& folders, const std::string& folder)
{
    std::optional<TFolder> skin = OpenSkinFolder(folders, folder);
    if (!skin)
        return std::nullopt;
    return TSkinSource(folders, folder, std::move(*skin));
}

// Replaces any earlier base. An accepted name is kept even when no such folder is found: FBase is
// then empty, and Find still names the base's path in a message.
void TSkinSource::SetBase(const std::string& folder)
{
    FBaseFolder = IsFolderName(folder) ? folder : std::string();
    FBase = FBaseFolder.empty() ? std::nullopt : OpenSkinFolder(FFolders, FBaseFolder);
}

std::optional<TFile> TSkinSource::OpenIn(const TFolder& folder, const std::string& name,
                                         std::uintmax_t maxBytes) const
{
    // The name is looked up once, and the spelling found on the disk is the one that is opened.
    const std::optional<std::string> diskName = folder.Find(name);
    if (!diskName)
        return std::nullopt;
    if (BeforeOpen)
        BeforeOpen(*diskName);
    return folder.OpenFile(*diskName, maxBytes);
}

std::optional<TFile> TSkinSource::OwnFile(const std::string& name, std::uintmax_t maxBytes) const
{
    if (!IsFileNameInside(name))
        return std::nullopt;
    return OpenIn(FSkin, name, maxBytes);
}

std::vector<std::string> TSkinSource::OwnFileNames() const
{
    std::vector<std::string> names = FSkin.Names();
    // Opening each name tests whether it is a usable file; the size does not matter here.
    std::erase_if(names, [this](const std::string& name) { return !FSkin.OpenFile(name, UINTMAX_MAX); });
    return names;
}

// From the skin folder when it is there, else from the base folder, without
// a further test; names are checked before the disk is asked anything.
TSkinSource::TFound TSkinSource::Find(const std::string& name, std::uintmax_t maxBytes) const
{
    const std::string path = FFolder + "\\" + name;
    if (!IsSkinFilePath(path))
        return {std::nullopt, path};
    // A file of the skin that cannot be opened, for instance one over maxBytes, counts as missing,
    // and the base skin's is used in its place.
    if (std::optional<TFile> own = OpenIn(FSkin, name, maxBytes))
        return {std::move(own), path};
    const std::string basePath = FBaseFolder + "\\" + name;
    if (FBaseFolder.empty() || !IsSkinFilePath(basePath))
        return {std::nullopt, path};
    return {FBase ? OpenIn(*FBase, name, maxBytes) : std::nullopt, basePath};
}

std::vector<char> TSkinSource::Read(const std::string& name, std::uintmax_t maxBytes) const
{
    const TFound found = Find(name, maxBytes);
    // The base skin stands in only for a file that cannot be opened; when reading an opened one
    // fails, the base is not tried.
    std::optional<std::vector<char>> bytes = found.File ? found.File->ReadAll() : std::nullopt;
    if (!bytes)
        throw Exception("Cannot open file " + DiskNameText(found.Path));
    return std::move(*bytes);
}

std::optional<std::vector<char>> TSkinSource::ReadIfPresent(const std::string& name, std::uintmax_t maxBytes) const
{
    const TFound found = Find(name, maxBytes);
    return found.File ? found.File->ReadAll() : std::nullopt;
}

Bitmap TSkinSource::Picture(const std::string& name)
{
    const std::vector<char> bytes = Read(name, MaxPictureBytes);
    // The size in the header is tested before decoding, so a picture over the bound is never
    // decoded. A single picture of 8192 by 8192 takes exactly 256 MiB and still passes. Without a
    // readable size the decision is left to FromBytes.
    if (const std::optional<QSize> size = Bitmap::ClaimedSize(bytes);
        size && FPictureBytes + PictureBytes(size->width(), size->height()) > MaxSkinPictureBytes)
        throw Exception("The pictures of the skin \"" + DiskNameText(FFolder) + "\" would take more than "
                        + std::to_string(MaxSkinPictureBytes >> 20) + " MiB");
    Bitmap picture = Bitmap::FromBytes(bytes);
    // Counted only after decoding, so a picture that raises adds nothing to the total.
    FPictureBytes += PictureBytes(picture.Width(), picture.Height());
    return picture;
}

void TSkinSource::Released(int width, int height)
{
    // The total is unsigned; taking off no more than it holds keeps it from wrapping round below
    // zero.
    FPictureBytes -= std::min(FPictureBytes, PictureBytes(width, height));
}

bool HasSkinEntry(const TGameFolders& folders, const std::string& folder)
{
    if (!IsSkinFolderName(folder))
        return false;
    // Finding the name is enough: the entry is not opened, so a plain file of that name counts
    // too.
    for (const fs::path& lookup : LookupFolders(folders, folder))
        if (const std::optional<TFolder> holder = TFolder::Open(lookup); holder && holder->Find(folder))
            return true;
    return false;
}

std::vector<std::string> SkinFolderCandidates(const TGameFolders& folders)
{
    std::vector<std::string> names;
    for (const fs::path& lookup : LookupFolders(folders, {}))
        if (const std::optional<TFolder> holder = TFolder::Open(lookup))
            for (std::string& name : holder->Names())
                names.push_back(std::move(name));
    // Sorting brings equal names from different skin folders together, which unique needs to drop
    // the repeats.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    if (folders.SkinFolders.empty())
        names.insert(names.begin(), {".", ".."});
    return names;
}
