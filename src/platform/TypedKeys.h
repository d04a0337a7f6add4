#pragma once

#include <string>

class QKeyEvent;

// The characters a key press types, as the old key-press events gave them:
// Escape is character 27 and Ctrl with a letter its control code (Ctrl+Z is 26),
// whatever text the windowing system attached.
std::string TypedCharacters(const QKeyEvent& event);
