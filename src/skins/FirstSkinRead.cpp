#include "skins/FirstSkinRead.h"

#include "platform/SettingsKey.h"
#include "skins/SkinReader.h"

#include <utility>

namespace {

// The window records the skin it takes over. A first start has nothing
// recorded yet; recording the skin here, once it has been read, spares the
// window waiting for the settings to reach the disk.
std::optional<TSkinLoad> ReadFirstSkin(const TGameFolders& folders, const std::string& folder)
{
    std::optional<TSkinLoad> load = ReadSkin(folders, folder, {.Initial = true});
    if (load)
        SettingsKey::WriteFileNameIfChanged("SelectedSkin", folder);
    return load;
}

}

TFirstSkinRead::TFirstSkinRead(const TGameFolders& folders, std::string folder)
    : FFolder(std::move(folder)), FLoad(std::async(std::launch::async, ReadFirstSkin, folders, FFolder))
{
}

std::optional<TSkinLoad> TFirstSkinRead::Take()
{
    return FLoad.get();
}
