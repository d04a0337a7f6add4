#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Small real files for tests, made with the standard library alone.

// A 16-bit mono PCM wave file of the length, a quiet tone.
void WriteWave(const std::filesystem::path& path, int milliseconds);

void WriteText(const std::filesystem::path& path, const std::string& text);

// The whole file; empty when it cannot be read.
std::vector<char> FileBytes(const std::filesystem::path& path);
