#pragma once

#include "BuildSettings.h"

#include <string>

// The start of every address on the high-score server; the colour count
// alone after it is the server's page of that table.
inline std::string HighScoreServerPrefix()
{
    return std::string("http://") + BuildSettings::ServerHost + "/cgi-brenmoor/HighScore?";
}
