/*
 * Builds the server's address prefix from the host setting, read anew at each call, or the build's
 * host.
 */
#include "highscores/ServerAddress.h"

#include "BuildSettings.h"
#include "platform/SettingsKey.h"
#include "rules/Upload.h"

std::string HighScoreServerHost()
{
    const std::string setting = SettingsKey::Read("HiServer");
    return IsServerAddress(setting) ? setting : BuildSettings::ServerHost;
}

std::string ServerPrefix()
{
    return HighScoreServerPrefix(HighScoreServerHost());
}
