/*
 * Steps each animation until a frame asks for a pause, then leaves a service timer to resume it;
 * Play, Continue and Finish hand one shared run along. FPlaying counts the runs begun but not
 * finished, and each of them holds one TInputHold Begin, which Finish or the destructor ends.
 */
#include "platform/AnimationClock.h"

#include "platform/Application.h"
#include "platform/InputHold.h"
#include "platform/Services.h"

#include <utility>

TAnimationClock::TAnimationClock(const TServices& services)
    : FServices(services), FSelf(std::make_shared<TAnimationClock*>(this))
{
}

// Input is not held for an animation that will never end.
TAnimationClock::~TAnimationClock()
{
    for (; FPlaying > 0; --FPlaying)
        TInputHold::Instance().End();
}

void TAnimationClock::Play(TAnimation animation, std::function<void()> then)
{
    ++FPlaying;
    TInputHold::Instance().Begin();
    Continue(std::make_shared<TRun>(TRun{std::move(animation), std::move(then)}));
}

// Frames without a pause follow each other at once.
void TAnimationClock::Continue(const std::shared_ptr<TRun>& run)
{
    while (!run->Animation.Done())
        if (const int pause = run->Animation.Step(); pause > 0) {
            FServices.After(pause, [self = std::weak_ptr<TAnimationClock*>(FSelf), run] {
                if (const auto clock = self.lock())
                    (*clock)->Continue(run);
            });
            return;
        }
    Finish(run);
}

void TAnimationClock::Finish(const std::shared_ptr<TRun>& run)
{
    Application::HandleExceptions(FServices, run->Then);
    // Counted down after the continuation, so one that starts another animation (1, 2, then 1)
    // keeps the callbacks waiting. The list is emptied first, so callbacks can queue new ones.
    if (--FPlaying == 0)
        for (const std::function<void()>& callback : std::exchange(FWhenIdle, {}))
            callback();
    TInputHold::Instance().End();
}

void TAnimationClock::WhenIdle(std::function<void()> callback)
{
    if (FPlaying == 0)
        callback();
    else
        FWhenIdle.push_back(std::move(callback));
}
