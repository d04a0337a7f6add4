#pragma once

#include "platform/Exception.h"

#include <string>

// The application object: title, exception display, minimise, message loop.
namespace Application {
void SetTitle(const std::string& title);
// The standard exception display: a modal box with the exception's message.
void ShowException(const Exception& error);
void Minimize();
int Run();
}
