#include "skins/SkinList.h"

#include "platform/FileSystem.h"
#include "rules/Exception.h"
#include "skins/SkinFiles.h"

std::vector<std::string> SkinFolders()
{
    std::vector<std::string> folders;
    for (const std::string& name : SkinFolderCandidates())
        if (SkinFileExists(name + "\\blokkari.ini", MaxDescriptionBytes))
            folders.push_back(name);
    return folders;
}

std::optional<Bitmap> SkinIcon(const std::string& folder, int width, int height)
{
    const std::string file = folder + "\\sm_icon.bmp";
    if (!SkinFileExists(file, MaxPictureBytes))
        return std::nullopt;
    try {
        const Bitmap icon = Bitmap::LoadFromFile(file, MaxIconSide);
        if (icon.Width() == width && icon.Height() == height)
            return icon;
        return Bitmap(icon.Image().scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    } catch (const Exception&) {
        // A broken icon is no reason to hide the skin: the chooser shows its empty icon.
        return std::nullopt;
    }
}
