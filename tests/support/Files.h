#pragma once

#include <filesystem>
#include <string>

// Small real files for tests, made with the standard library alone.

// A 16-bit mono PCM wave file of the length, a quiet tone.
void WriteWave(const std::filesystem::path& path, int milliseconds);

void WriteText(const std::filesystem::path& path, const std::string& text);
