/*
 * Pauses the calling thread, or hands the requested length to a replaceable hook instead.
 */
#include "rules/Sleep.h"

#include <chrono>
#include <thread>
#include <utility>

namespace {
std::function<void(int)>& SleepHook()
{
    // Built on first use, so initialisers in other files may already set it.
    static std::function<void(int)> hook;
    return hook;
}
}

void Sleep(int milliseconds)
{
    if (SleepHook()) {
        SleepHook()(milliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SetSleepHook(std::function<void(int)> hook)
{
    SleepHook() = std::move(hook);
}
