#pragma once

#include <cstdint>
#include <vector>

// Appends the value's low size bytes, least significant first, as wave and
// bitmap files store their numbers.
void PutLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size);

// How a wave file's samples are laid out.
struct TWaveLayout {
    std::uint16_t Channels = 1;
    std::uint32_t Rate = 22050;
    std::uint16_t Bits = 16;
};

// The bytes of a PCM wave file of the layout holding the sample bytes as given.
std::vector<std::uint8_t> WaveFile(const TWaveLayout& layout, const std::vector<std::uint8_t>& data);

// The bytes of a 16-bit PCM mono wave file of the samples at the rate, as the
// shipped skins' sounds are written and as the tests write their own.
std::vector<std::uint8_t> WaveFile(const std::vector<std::int16_t>& samples, std::uint32_t rate);
