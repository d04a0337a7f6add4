#pragma once

#include <string>

// Opens an address (Windows-1252) in the user's web browser.
void OpenInBrowser(const std::string& url);
