#pragma once

#include <string>

// A problem that must not stop the game (the settings store, the desktop
// files): one line on standard error, since there is no log.
void ReportError(const std::string& reason);
