#pragma once

#include <string>
#include <vector>

struct Mix_Chunk;

// A sound of the skin: the complete image of a wave file, decoded once when it
// is made. An image that does not decode, or no sound device, plays as silence.
class WaveSound {
public:
    explicit WaveSound(std::vector<char> image);
    ~WaveSound();
    WaveSound(const WaveSound&) = delete;
    WaveSound& operator=(const WaveSound&) = delete;

    const std::vector<char>& Image() const { return FImage; }
    bool Decoded() const { return FChunk != nullptr; }

private:
    friend class WavePlayerAccess;
    std::vector<char> FImage;
    Mix_Chunk* FChunk = nullptr;
};

// One sound at a time, as the system's wave player: a new sound cuts off the
// one playing. The sound device is opened at the first need, once; without one
// everything plays silently and nothing fails.
namespace WavePlayer {
// Starts the sound and returns; none (nullptr) only stops the one playing.
void PlayAsync(const WaveSound* sound);
// Plays the sound and returns when it has ended.
void PlaySync(const WaveSound* sound);
// Starts a wave file and returns; gives up at once when it cannot be played.
void PlayFileAsync(const std::string& fileName);
// Whether any sound is playing.
bool IsPlaying();
}
