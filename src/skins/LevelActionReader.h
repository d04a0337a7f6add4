#pragma once

#include "platform/IniFile.h"
#include "skins/TLevelAction.h"

#include <vector>

// The actions of every "LEVEL_" section of a description file, in file order.
std::vector<TLevelAction> ReadLevelActions(const IniFile& description);
