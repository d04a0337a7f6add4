#include "skins/FirstSkinRead.h"

#include "skins/SkinReader.h"

#include <utility>

TFirstSkinRead::TFirstSkinRead(std::string folder)
    : FFolder(std::move(folder)),
      FLoad(std::async(std::launch::async, [folder = FFolder] { return ReadSkin(folder, {.Initial = true}); }))
{
}

std::optional<TSkinLoad> TFirstSkinRead::Take()
{
    return FLoad.get();
}
