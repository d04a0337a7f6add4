#pragma once

#include <string>

// Parts of a text around the first occurrence of a separator.

// The characters before the separator; empty when it does not occur.
std::string TextBefore(const std::string& text, const std::string& separator);
// The characters after the separator; the whole text when it does not occur.
std::string TextAfter(const std::string& text, const std::string& separator);
// The characters after the first separator up to the second one after it;
// empty when the second does not occur there.
std::string TextBetween(const std::string& text, const std::string& first, const std::string& second);
