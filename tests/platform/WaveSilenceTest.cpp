#include "platform/WavePlayer.h"
#include "support/Fixtures.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>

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
    EXPECT_FALSE(WavePlayer::IsPlaying());
    WavePlayer::PlayAsync(nullptr);
}

// What the sound's opening wrote on standard error says no more than one line
// of the game's own, and nothing of ALSA's.
bool SaysSoInOneLineAtMost(const std::string& errors)
{
    std::istringstream lines(errors);
    int own = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("ALSA lib") != std::string::npos)
            return false;
        own += line.rfind("Blokkari:", 0) == 0;
    }
    return own <= 1;
}

// The sound opened as the game opens it, with the driver of SDL's own choice,
// in a process of its own, as the device is opened once. Where there is no
// sound device, as in CI, ALSA is among the drivers SDL tries.
TEST(WaveSilenceDeathTest, TheDriverOfSdlsOwnChoiceOpensWithoutAlsasMessages)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv("SDL_AUDIODRIVER");
            WavePlayer::OpenDevice();
            std::exit(0);
        },
        testing::ExitedWithCode(0), testing::Truly(SaysSoInOneLineAtMost));
}

}
