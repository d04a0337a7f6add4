#pragma once

#include <functional>

// Waits on the calling (UI) thread; no input is handled meanwhile.
void Sleep(int milliseconds);

// Tests learn the pauses requested without waiting: while a hook is set,
// Sleep hands it the length and returns at once. An empty hook restores waiting.
void SetSleepHook(std::function<void(int)> hook);
