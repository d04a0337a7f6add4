#pragma once

#include <string>

// "blokkari --check-skin FOLDER": loads the skin as the game would, without a
// window, prints each problem on a line and a summary, and gives 0 when it
// found no error, 1 otherwise.
int CheckSkinCommand(const std::string& folder, int argc, char** argv);
