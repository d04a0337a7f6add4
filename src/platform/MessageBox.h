#pragma once

#include <string>

// A modal message box with the text (Windows-1252), titled with the application's name.
void ShowMessageBox(const std::string& text);
