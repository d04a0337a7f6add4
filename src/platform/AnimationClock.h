#pragma once

#include "rules/TAnimation.h"

#include <functional>
#include <memory>
#include <vector>

struct TServices;

// Plays the rules' animations on the services' timer: each frame is drawn at
// once and the next when its pause has passed, so nothing waits on the thread;
// the continuation runs after the last pause. Meanwhile the game's input is
// held (TInputHold). An exception from a continuation goes to the exception
// display, as one from a handler does.
class TAnimationClock : public IAnimationPlayer {
public:
    explicit TAnimationClock(const TServices& services);
    ~TAnimationClock() override;
    TAnimationClock(const TAnimationClock&) = delete;
    TAnimationClock& operator=(const TAnimationClock&) = delete;

    void Play(TAnimation animation, std::function<void()> then) override;
    // Whether an animation, or what follows one, is still to run.
    bool Playing() const { return FPlaying > 0; }
    // Runs the callback at once when nothing plays, else when the last
    // animation and what follows it have finished, before held input.
    void WhenIdle(std::function<void()> callback);

private:
    struct TRun {
        TAnimation Animation;
        std::function<void()> Then;
    };

    void Continue(const std::shared_ptr<TRun>& run);
    void Finish(const std::shared_ptr<TRun>& run);

    const TServices& FServices;
    int FPlaying = 0;
    std::vector<std::function<void()>> FWhenIdle;
    // Timers still due when the clock is gone find it gone.
    std::shared_ptr<TAnimationClock*> FSelf;
};
