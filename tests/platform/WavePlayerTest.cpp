/*
 * Plays generated tones through the player and checks by its playing state and by the clock when
 * sounds start, end and cut each other off. The player's state is shared by the whole process, so
 * the fixture stops whatever plays after each test. Sounds are built from wave images in memory,
 * and the tests rely on their lengths: long ones would still be playing if a stop had failed.
 */
#include "platform/WavePlayer.h"
#include "support/Fixtures.h"
#include "support/TempFolder.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Takes the image from a wave file written to a temporary folder; the bytes are in memory before
// the folder goes, so the caller needs no file.
std::vector<char> WaveImage(int milliseconds)
{
    const TempFolder folder;
    WriteWave(folder.Path() / "tone.wav", milliseconds);
    std::ifstream in(folder.Path() / "tone.wav", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A sound far longer than WaitUntilQuiet waits.
constexpr int LongSound = 30000;

// Waits for the sounds to end, for at most about ten seconds.
void WaitUntilQuiet()
{
    for (int step = 0; step < 1000 && WavePlayer::IsPlaying(); ++step)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

class WavePlayerTest : public testing::Test {
protected:
    // Playing nothing stops the current sound, so no test starts with the previous one's sound
    // still going.
    void TearDown() override { WavePlayer::PlayAsync(nullptr); }
};

TEST_F(WavePlayerTest, ASoundKeepsItsWholeWaveImageAndDecodes)
{
    const std::vector<char> image = WaveImage(100);
    const WaveSound sound(image);
    EXPECT_EQ(sound.Image(), image);
    EXPECT_TRUE(sound.Decoded());
}

TEST_F(WavePlayerTest, PlayingFromMemoryReturnsAtOnceAndGoesOn)
{
    const WaveSound sound(WaveImage(2000));
    WavePlayer::PlayAsync(&sound);
    // Had the call blocked until the 2000 ms were over, nothing would be playing here.
    EXPECT_TRUE(WavePlayer::IsPlaying());
}

TEST_F(WavePlayerTest, NoneOnlyStopsTheSoundPlaying)
{
    const WaveSound sound(WaveImage(2000));
    WavePlayer::PlayAsync(&sound);
    WavePlayer::PlayAsync(nullptr);
    // Checked without any wait: the stop must have taken effect by the time PlayAsync returns.
    EXPECT_FALSE(WavePlayer::IsPlaying());
}

// The whole sound has played, its last samples included, when the call returns.
TEST_F(WavePlayerTest, PlayingSynchronouslyReturnsWhenTheSoundHasEnded)
{
    const WaveSound sound(WaveImage(300));
    const auto start = Clock::now();
    WavePlayer::PlaySync(&sound);
    EXPECT_FALSE(WavePlayer::IsPlaying());
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));
}

TEST_F(WavePlayerTest, PlayingSynchronouslyCutsOffTheSoundPlayingAndPlaysItsOwnToItsEnd)
{
    const WaveSound longSound(WaveImage(LongSound));
    const WaveSound sound(WaveImage(200));
    WavePlayer::PlayAsync(&longSound);
    const auto start = Clock::now();
    WavePlayer::PlaySync(&sound);
    EXPECT_FALSE(WavePlayer::IsPlaying()) << "the long sound went on";
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(200));
}

TEST_F(WavePlayerTest, ANewSoundCutsOffTheOnePlaying)
{
    const WaveSound longSound(WaveImage(LongSound));
    const WaveSound shortSound(WaveImage(100));
    WavePlayer::PlayAsync(&longSound);
    WavePlayer::PlayAsync(&shortSound);
    WaitUntilQuiet();
    // Had the long one gone on beside the short one, it would still play.
    EXPECT_FALSE(WavePlayer::IsPlaying());
}

TEST_F(WavePlayerTest, ReleasingASoundStopsIt)
{
    auto sound = std::make_unique<WaveSound>(WaveImage(2000));
    WavePlayer::PlayAsync(sound.get());
    // The player was given only a pointer, so the sound must be stopped as part of its
    // destruction.
    sound.reset();
    EXPECT_FALSE(WavePlayer::IsPlaying());
}

TEST_F(WavePlayerTest, AnImageThatIsNoWavePlaysAsSilence)
{
    // Seven bytes, too few even for the 12-byte RIFF and WAVE header.
    const WaveSound sound(std::vector<char>{'R', 'I', 'F', 'F', 0, 1, 2});
    EXPECT_FALSE(sound.Decoded());
    WavePlayer::PlaySync(&sound);
    EXPECT_FALSE(WavePlayer::IsPlaying());
    const WaveSound empty(std::vector<char>{});
    WavePlayer::PlayAsync(&empty);
    EXPECT_FALSE(WavePlayer::IsPlaying());
}

}
