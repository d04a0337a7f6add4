/*
 * Writes and reads small files in binary mode, so bytes pass unchanged. The writing streams are
 * temporaries, closed by the end of their statement, so a file can be read on return.
 */
#include "support/Files.h"

#include "WaveFile.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

void WriteWave(const std::filesystem::path& path, int milliseconds)
{
    const std::uint32_t rate = 22050;
    // Multiplying first keeps precision: 100 ms give 2205 samples. The product must fit 32 bits,
    // which allows up to 194783 ms.
    std::vector<std::int16_t> samples(rate * static_cast<std::uint32_t>(milliseconds) / 1000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(2000 * std::sin(2 * 3.14159265 * 440 * static_cast<double>(i) / rate));
    const std::vector<std::uint8_t> bytes = WaveFile(samples, rate);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<char> FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
