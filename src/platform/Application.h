#pragma once

#include "rules/Exception.h"

#include <functional>
#include <string>

struct TServices;

// The application object: title, exception display, minimise, message loop.
namespace Application {
void SetTitle(const std::string& title);
// The forms' face, "MS Sans Serif", is drawn with a face of the same metrics,
// so that every caption still fits its control.
void SubstituteFormFont();
// The standard exception display: a modal box with the exception's message.
void ShowException(const TServices& services, const Exception& error);
// Runs an event handler; an exception that escapes it is shown by the
// exception display, and the program goes on with the state reached so far.
void HandleExceptions(const TServices& services, const std::function<void()>& handler);
void Minimize();
int Run();
}
