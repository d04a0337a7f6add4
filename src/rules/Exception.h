#pragma once

#include <stdexcept>
#include <string>

// The library's exception class: its message is the text the player sees.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};
