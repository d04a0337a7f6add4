#include "platform/AnimationClock.h"
#include "platform/InputHold.h"
#include "rules/Exception.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using TLog = std::vector<std::string>;

// Frames that log themselves, each with its pause.
TAnimation Frames(TLog& log, const std::vector<int>& pauses)
{
    TAnimation animation;
    for (std::size_t frame = 0; frame < pauses.size(); ++frame)
        animation.Add([&log, frame] { log.push_back("frame " + std::to_string(frame)); }, pauses[frame]);
    return animation;
}

class AnimationClock : public testing::Test {
protected:
    AnimationClock() { Services.HoldTime = true; }

    TTestServices Services;
    TLog log;
};

// The first frame is drawn at once; each pause is a wait of the timer, and
// frames without one follow at once; the continuation after the last pause.
TEST_F(AnimationClock, DrawsEachFrameWhenThePauseBeforeItHasPassedThenContinues)
{
    TAnimationClock clock(Services);
    clock.Play(Frames(log, {10, 0, 5}), [this] { log.push_back("then"); });
    EXPECT_EQ(log, TLog{"frame 0"});
    EXPECT_TRUE(clock.Playing());
    EXPECT_TRUE(TInputHold::Instance().Holding());
    ASSERT_TRUE(Services.Tick());
    EXPECT_EQ(log, (TLog{"frame 0", "frame 1", "frame 2"}));
    ASSERT_TRUE(Services.Tick());
    EXPECT_EQ(log, (TLog{"frame 0", "frame 1", "frame 2", "then"}));
    EXPECT_EQ(Services.Pauses, (std::vector<int>{10, 5}));
    EXPECT_FALSE(clock.Playing());
    EXPECT_FALSE(TInputHold::Instance().Holding());
}

TEST_F(AnimationClock, AnAnimationWithoutFramesContinuesAtOnce)
{
    TAnimationClock clock(Services);
    clock.Play({}, [this] { log.push_back("then"); });
    EXPECT_EQ(log, TLog{"then"});
    EXPECT_FALSE(clock.Playing());
    EXPECT_TRUE(Services.Pauses.empty());
}

// A level's reveal starts from the press's continuation: the clock plays on,
// and what waits for it to be idle comes after both.
TEST_F(AnimationClock, WhatWaitsForTheClockComesAfterTheAnimationsTheContinuationsStart)
{
    TAnimationClock clock(Services);
    clock.Play(Frames(log, {16}), [&] {
        log.push_back("then");
        clock.Play(Frames(log, {10}), [this] { log.push_back("then again"); });
    });
    clock.WhenIdle([this] { log.push_back("idle"); });
    Services.PassTime();
    EXPECT_EQ(log, (TLog{"frame 0", "then", "frame 0", "then again", "idle"}));
    clock.WhenIdle([this] { log.push_back("idle at once"); });
    EXPECT_EQ(log.back(), "idle at once");
}

TEST_F(AnimationClock, AnExceptionOfTheContinuationGoesToTheExceptionDisplay)
{
    TAnimationClock clock(Services);
    clock.Play(Frames(log, {16}), [] { throw Exception("'1x' is not a valid integer value"); });
    Services.PassTime();
    EXPECT_EQ(Services.Messages, std::vector<std::string>{"'1x' is not a valid integer value"});
    EXPECT_FALSE(clock.Playing());
    EXPECT_FALSE(TInputHold::Instance().Holding());
}

// A window closed for good mid-animation leaves no input held and no frame due.
TEST_F(AnimationClock, OneDestroyedWhilePlayingHoldsNoInputAndDrawsNoMore)
{
    auto clock = std::make_unique<TAnimationClock>(Services);
    clock->Play(Frames(log, {16, 16}), [this] { log.push_back("then"); });
    clock.reset();
    EXPECT_FALSE(TInputHold::Instance().Holding());
    Services.PassTime();
    EXPECT_EQ(log, TLog{"frame 0"});
}

}
