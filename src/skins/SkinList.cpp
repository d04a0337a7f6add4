#include "skins/SkinList.h"

#include "rules/Exception.h"
#include "skins/SkinSource.h"

namespace {

// The icon is the skin's own; none is borrowed from a base skin.
std::optional<Bitmap> SkinIcon(const TSkinSource& skin, int width, int height)
{
    const std::optional<TFile> file = skin.OwnFile("sm_icon.bmp", MaxPictureBytes);
    const std::optional<std::vector<char>> bytes = file ? file->ReadAll() : std::nullopt;
    if (!bytes)
        return std::nullopt;
    try {
        const Bitmap icon = Bitmap::FromBytes(*bytes, MaxIconSide);
        if (icon.Width() == width && icon.Height() == height)
            return icon;
        return Bitmap(icon.Image().scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    } catch (const Exception&) {
        // A broken icon is no reason to hide the skin: the chooser shows its empty icon.
        return std::nullopt;
    }
}

}

std::vector<TListedSkin> ListSkins(const TGameFolders& folders, int iconWidth, int iconHeight)
{
    std::vector<TListedSkin> skins;
    for (const std::string& name : SkinFolderCandidates(folders))
        if (const std::optional<TSkinSource> skin = TSkinSource::Open(folders, name);
            skin && skin->OwnFile("blokkari.ini", MaxDescriptionBytes))
            skins.push_back({name, SkinIcon(*skin, iconWidth, iconHeight)});
    return skins;
}
