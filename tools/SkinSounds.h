#pragma once

#include <string>

// The sounds of the default skin, synthesised by SkinSounds.cpp; other
// skins borrow them through their base skin.

// The section "audio" that names every sound by its file.
std::string AudioSection();
