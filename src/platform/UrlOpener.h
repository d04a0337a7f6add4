#pragma once

#include <functional>
#include <string>

// Opens an address (Windows-1252) in the user's web browser.
void OpenUrl(const std::string& url);

// Tests see the addresses without a browser: while a hook is set, OpenUrl
// hands it the address and returns at once. An empty hook restores the browser.
void SetUrlHook(std::function<void(const std::string&)> hook);
