#pragma once

#include <string>

// Letter case as the class library compares names: ASCII letters only.
std::string UpperCase(const std::string& text);
bool SameText(const std::string& a, const std::string& b);
