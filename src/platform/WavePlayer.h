#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// A sound of the skin, made from the complete image of a wave file and decoded
// once, into the sound device's format. An image already in that format is
// kept and played from where its samples lie; any other keeps only its samples
// converted. An image that does not decode, or no sound device, plays as silence.
class WaveSound {
public:
    explicit WaveSound(std::vector<char> image);
    ~WaveSound();
    WaveSound(const WaveSound&) = delete;
    WaveSound& operator=(const WaveSound&) = delete;

    // The wave image while the samples are played from it; empty once converted.
    const std::vector<char>& Image() const { return FImage; }
    bool Decoded() const { return !FSamples.empty(); }

private:
    friend class WavePlayerAccess;
    std::vector<char> FImage;
    std::vector<std::uint8_t> FConverted;
    std::span<const std::uint8_t> FSamples;
};

// How long a wave file's image plays, as the player decodes it; none when it
// does not decode.
std::optional<int> WaveMilliseconds(const std::vector<char>& image);

// One sound at a time, as the system's wave player: a new sound cuts off the
// one playing. The sound device is opened at the first need, once; without one
// everything plays silently and nothing fails, which one line on standard error
// says at the opening.
namespace WavePlayer {
// Opens the sound device now rather than at the first need; from any thread.
void OpenDevice();
// Starts the sound and returns; none (nullptr) only stops the one playing.
void PlayAsync(const WaveSound* sound);
// Plays the sound and returns when it has ended, its last buffer played.
void PlaySync(const WaveSound* sound);
// Whether any sound is playing.
bool IsPlaying();
}
