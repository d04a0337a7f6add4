#pragma once

#include "platform/GameFolders.h"

#include <optional>
#include <string>
#include <vector>

// What "--help" and "--version" print before the game would start; nothing
// for any other command line, which the game itself looks at.
std::optional<std::string> CommandLineAnswer(const std::vector<std::string>& arguments, const TGameFolders& folders);
