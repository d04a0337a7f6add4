#pragma once

#include <functional>
#include <string>

// A modal message box with the text (Windows-1252).
void ShowMessage(const std::string& text);

// Tests see the messages without a person closing them: while a hook is set,
// ShowMessage hands it the text and returns at once. An empty hook restores the box.
void SetMessageHook(std::function<void(const std::string&)> hook);
