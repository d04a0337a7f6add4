#pragma once

#include <cstddef>
#include <functional>
#include <vector>

// An animation as steps: each draws one frame and names the pause after it,
// so that a timer of the event loop plays it and nothing waits meanwhile.
class TAnimation {
public:
    // A frame, drawn and shown at once, then the pause in milliseconds (0: none).
    void Add(std::function<void()> frame, int pause);

    bool Done() const { return FNext == FSteps.size(); }
    // Draws the next frame; returns the pause that follows it.
    int Step();
    std::size_t Steps() const { return FSteps.size(); }

private:
    struct TStep {
        std::function<void()> Frame;
        int Pause = 0;
    };

    std::vector<TStep> FSteps;
    std::size_t FNext = 0;
};

// What plays animations: the frames in order, each followed by its pause,
// then the continuation. Input that arrives meanwhile waits until the
// continuation, and the animations it starts, have finished.
class IAnimationPlayer {
public:
    virtual ~IAnimationPlayer() = default;
    virtual void Play(TAnimation animation, std::function<void()> then) = 0;
};
