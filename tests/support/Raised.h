#pragma once

#include <functional>
#include <string>

// The message of the library's exception the step raises; "" when it raises none.
std::string RaisedMessage(const std::function<void()>& step);
