#pragma once

#include "skins/TSkinState.h"

#include <cstdint>
#include <string>

// The skin's changes of its decorative pictures as a level begins. Each
// raises the library's exception for a bad argument or a missing picture; the
// changes made before it stay.

// Applies every action of the level in recorded order; true when the level has any.
bool ApplyLevelActions(TSkinState& skin, std::int32_t level);
// "name,x,y": moves the picture of that name.
void MoveImage(TSkinState& skin, const std::string& argument);
// "name,new": shows new.bmp in place of the picture, which keeps its name.
void ReplaceImage(TSkinState& skin, const std::string& argument);
