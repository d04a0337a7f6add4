/*
 * Queues drawing steps and runs them one at a time, in the order added.
 */
#include "rules/TAnimation.h"

#include <utility>

void TAnimation::Add(std::function<void()> frame, int pause)
{
    FSteps.push_back({std::move(frame), pause});
}

int TAnimation::Step()
{
    // Call only while Done is false, as the index is not checked.
    TStep& step = FSteps[FNext++];
    step.Frame();
    return step.Pause;
}
