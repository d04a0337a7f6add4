/*
 * Gives the fuzz targets one shared working folder under the system's temporary directory, and a
 * write that replaces a whole file.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

// The fuzzed files live in a folder of their own, the current directory.
inline void EnterFuzzFolder()
{
    // The static is set once per process, so later calls neither create the folder nor change
    // directory again.
    static const std::filesystem::path folder = [] {
        std::filesystem::path path = std::filesystem::temp_directory_path() / "blokkari-fuzz";
        std::filesystem::create_directories(path);
        std::filesystem::current_path(path);
        return path;
    }();
}

inline void WriteBytes(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
}
