/*
 * Builds wave files in memory: a 44-byte header, then the sample bytes unchanged. The overload for
 * 16-bit samples turns them into bytes and passes them to the general one.
 */
#include "WaveFile.h"

// Size may be at most 4, since value has 32 bits to shift; 44100 in 4 bytes becomes 44 AC 00 00 in
// hexadecimal.
void PutLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

namespace {

void PutTag(std::vector<std::uint8_t>& bytes, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(tag[i]));
}

}

std::vector<std::uint8_t> WaveFile(const TWaveLayout& layout, const std::vector<std::uint8_t>& data)
{
    const auto dataSize = static_cast<std::uint32_t>(data.size());
    const std::uint32_t frameBytes = std::uint32_t{layout.Channels} * layout.Bits / 8;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(44 + dataSize);
    PutTag(bytes, "RIFF");
    // Counts what follows this field: 4 for WAVE, 24 for the format chunk and 8 for the data
    // chunk's head.
    PutLittleEndian(bytes, 36 + dataSize, 4);
    PutTag(bytes, "WAVE");
    PutTag(bytes, "fmt ");
    PutLittleEndian(bytes, 16, 4);
    PutLittleEndian(bytes, 1, 2);
    PutLittleEndian(bytes, layout.Channels, 2);
    PutLittleEndian(bytes, layout.Rate, 4);
    // Bytes per second: 16-bit mono at 22050 gives 22050 * 2 = 44100.
    PutLittleEndian(bytes, layout.Rate * frameBytes, 4);
    PutLittleEndian(bytes, frameBytes, 2);
    PutLittleEndian(bytes, layout.Bits, 2);
    PutTag(bytes, "data");
    PutLittleEndian(bytes, dataSize, 4);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

std::vector<std::uint8_t> WaveFile(const std::vector<std::int16_t>& samples, std::uint32_t rate)
{
    std::vector<std::uint8_t> data;
    data.reserve(samples.size() * 2);
    for (const std::int16_t sample : samples)
        PutLittleEndian(data, static_cast<std::uint16_t>(sample), 2);
    return WaveFile({1, rate, 16}, data);
}
