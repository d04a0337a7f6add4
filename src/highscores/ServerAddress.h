#pragma once

#include <string>

// The high-score server's host: the setting "HiServer" when it holds a host
// name or address with an optional port, else the build's host.
std::string HighScoreServerHost();

// The start of every address on that server.
std::string ServerPrefix();
