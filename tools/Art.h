#pragma once

#include <filesystem>

// Each art file of the generator registers one renderer; `blokkari_art ROOT`
// runs them all, writing into the source tree at ROOT.
using ArtRenderer = void (*)(const std::filesystem::path& root);

struct ArtRegistration {
    ArtRegistration(const char* name, ArtRenderer renderer);
};
