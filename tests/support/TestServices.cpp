#include "support/TestServices.h"

TTestServices::TTestServices()
{
    Pause = [this](int milliseconds) { Pauses.push_back(milliseconds); };
    ShowMessage = [this](const std::string& text) { Messages.push_back(text); };
    OpenUrl = [this](const std::string& url) { OpenedUrls.push_back(url); };
    Now = [this] { return Time; };
}
