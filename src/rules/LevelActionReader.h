#pragma once

#include "rules/IniFile.h"
#include "rules/TLevelAction.h"

#include <vector>

// The actions of every "LEVEL_" section of a description file, in file order.
std::vector<TLevelAction> ReadLevelActions(const IniFile& description);
