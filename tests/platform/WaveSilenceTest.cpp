#include "platform/WavePlayer.h"
#include "support/Fixtures.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

// This binary never reaches a sound device: the driver it names does not
// exist, and the device is opened once, at the first sound.
TEST(WaveSilence, WithoutASoundDeviceEverythingPlaysSilentlyAndNothingFails)
{
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    const TempCurrentFolder folder;
    WriteWave("tone.wav", 2000);
    std::ifstream in("tone.wav", std::ios::binary);
    const WaveSound sound(std::vector<char>(std::istreambuf_iterator<char>(in), {}));
    EXPECT_FALSE(sound.Decoded());
    EXPECT_EQ(sound.Image().size(), std::filesystem::file_size("tone.wav"));
    WavePlayer::PlayAsync(&sound);
    EXPECT_FALSE(WavePlayer::IsPlaying());
    WavePlayer::PlaySync(&sound);
    WavePlayer::PlayFileAsync("tone.wav");
    EXPECT_FALSE(WavePlayer::IsPlaying());
    WavePlayer::PlayAsync(nullptr);
}

}
