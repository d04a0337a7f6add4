#include "platform/WavePlayer.h"

#include <chrono>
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

void Put(std::vector<char>& image, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        image.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

// A wave image of silence in the format, the milliseconds long.
std::vector<char> WaveImage(const TWaveFormat& format, int milliseconds)
{
    const std::uint32_t frameBytes = static_cast<std::uint32_t>(format.Channels * format.Bits / 8);
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(format.Rate * milliseconds / 1000) * frameBytes;
    std::vector<char> image;
    const std::string riff = "RIFF";
    image.insert(image.end(), riff.begin(), riff.end());
    Put(image, 36 + dataBytes, 4);
    const std::string header = "WAVEfmt ";
    image.insert(image.end(), header.begin(), header.end());
    Put(image, 16, 4);
    Put(image, 1, 2);
    Put(image, static_cast<std::uint32_t>(format.Channels), 2);
    Put(image, static_cast<std::uint32_t>(format.Rate), 4);
    Put(image, static_cast<std::uint32_t>(format.Rate) * frameBytes, 4);
    Put(image, frameBytes, 2);
    Put(image, static_cast<std::uint32_t>(format.Bits), 2);
    const std::string data = "data";
    image.insert(image.end(), data.begin(), data.end());
    Put(image, dataBytes, 4);
    image.resize(image.size() + dataBytes, format.Bits == 8 ? char(0x80) : char(0));
    return image;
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
