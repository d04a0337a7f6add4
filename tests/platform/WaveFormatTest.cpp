/*
 * Builds silent wave images in memory and checks what a sound keeps of them: samples converted
 * from another format leave no image behind, while a sound already in the device's format keeps
 * its image unchanged.
 */
#include "WaveFile.h"
#include "platform/WavePlayer.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

struct TWaveFormat {
    int Channels;
    int Rate;
    int Bits;
};

// A wave image of silence in the format, the milliseconds long.
std::vector<char> WaveImage(const TWaveFormat& format, int milliseconds)
{
    const auto frameBytes = static_cast<std::size_t>(format.Channels * format.Bits / 8);
    // Whole frames only: 300 ms at 11025 Hz gives 3307 frames, the half frame dropped, and two
    // 8-bit channels make that 6614 bytes.
    const auto dataBytes = static_cast<std::size_t>(format.Rate * milliseconds / 1000) * frameBytes;
    const TWaveLayout layout{static_cast<std::uint16_t>(format.Channels), static_cast<std::uint32_t>(format.Rate),
                             static_cast<std::uint16_t>(format.Bits)};
    // Silence is 0x80 for 8 bits, whose samples are unsigned with their middle there, and 0 for
    // signed 16-bit samples.
    const std::vector<std::uint8_t> file
        = WaveFile(layout, std::vector<std::uint8_t>(dataBytes, format.Bits == 8 ? 0x80 : 0));
    return {file.begin(), file.end()};
}

class WaveFormatTest : public testing::TestWithParam<TWaveFormat> {};

INSTANTIATE_TEST_SUITE_P(OtherFormats, WaveFormatTest,
                         testing::Values(TWaveFormat{2, 22050, 16}, TWaveFormat{1, 44100, 16},
                                         TWaveFormat{1, 22050, 8}, TWaveFormat{2, 11025, 8}));

TEST_P(WaveFormatTest, IsConvertedKeepingOnlyItsSamplesAndPlaysItsWholeLength)
{
    const WaveSound sound(WaveImage(GetParam(), 300));
    EXPECT_TRUE(sound.Decoded());
    EXPECT_TRUE(sound.Image().empty());
    const auto start = Clock::now();
    WavePlayer::PlaySync(&sound);
    // The sound lasts 300 ms; the bound leaves 50 ms of slack.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(250));
}

TEST(WaveFormat, ASoundInTheDevicesFormatPlaysFromItsOwnImage)
{
    const std::vector<char> image = WaveImage({1, 22050, 16}, 100);
    const WaveSound sound(image);
    EXPECT_TRUE(sound.Decoded());
    EXPECT_EQ(sound.Image(), image);
}

}
