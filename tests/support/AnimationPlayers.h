#pragma once

#include "rules/TAnimation.h"

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Players of the rules' animations without a clock, for tests.

// Plays every animation at once, frame after frame, noting each pause as it
// comes, then runs the continuation.
class TPlayAtOnce : public IAnimationPlayer {
public:
    void Play(TAnimation animation, std::function<void()> then) override
    {
        while (!animation.Done())
            if (const int pause = animation.Step(); pause > 0) {
                Pauses.push_back(pause);
                if (OnPause)
                    OnPause(pause);
            }
        then();
    }

    // Plays one animation alone.
    void Play(TAnimation animation) { Play(std::move(animation), [] {}); }

    std::vector<int> Pauses;
    // Called at each pause, after its frame was drawn.
    std::function<void(int milliseconds)> OnPause;
};

// Keeps each animation until the test plays it frame by frame; an animation
// started by a continuation waits behind the one playing.
class TPlayByStep : public IAnimationPlayer {
public:
    void Play(TAnimation animation, std::function<void()> then) override
    {
        FRuns.push_back({std::move(animation), std::move(then)});
    }

    // Draws the next frame, or, after the last, runs the continuation; false
    // when nothing is left to play.
    bool Step()
    {
        if (FRuns.empty())
            return false;
        if (!FRuns.front().Animation.Done()) {
            Pauses.push_back(FRuns.front().Animation.Step());
            return true;
        }
        const std::function<void()> then = std::move(FRuns.front().Then);
        FRuns.pop_front();
        then();
        return true;
    }
    void PlayAll()
    {
        while (Step()) {
        }
    }
    bool Playing() const { return !FRuns.empty(); }

    // The pause after every frame drawn so far, 0 for none.
    std::vector<int> Pauses;

private:
    struct TRun {
        TAnimation Animation;
        std::function<void()> Then;
    };
    std::deque<TRun> FRuns;
};
