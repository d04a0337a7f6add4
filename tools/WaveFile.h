#pragma once

#include <cstdint>
#include <vector>

// The bytes of a 16-bit PCM mono wave file of the samples at the rate, as the
// shipped skins' sounds are written and as the tests write their own.
std::vector<std::uint8_t> WaveFile(const std::vector<std::int16_t>& samples, std::uint32_t rate);
