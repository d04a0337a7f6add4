#include "platform/WavePlayer.h"

#include "platform/FileSystem.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <utility>

namespace {

constexpr int Channel = 0;
constexpr int SoundRate = 22050;

// The sound device and the start sound played from its file, which must live
// as long as it plays.
class AudioDevice {
public:
    static AudioDevice& Get()
    {
        static AudioDevice device;
        return device;
    }

    bool IsOpen() const { return FOpen; }

    void PlayChunk(Mix_Chunk* chunk)
    {
        Mix_HaltChannel(Channel);
        if (chunk != nullptr)
            Mix_PlayChannel(Channel, chunk, 0);
    }

    void PlayFile(const std::string& fileName)
    {
        Mix_Chunk* chunk = Mix_LoadWAV(fileName.c_str());
        if (chunk == nullptr)
            return;
        PlayChunk(chunk);
        if (FFileSound != nullptr)
            Mix_FreeChunk(FFileSound);
        FFileSound = chunk;
    }

private:
    AudioDevice()
    {
        // SDL would otherwise take over SIGINT and SIGTERM, and the program
        // would no longer end when asked to.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return;
        // Skins' sounds are short effects at 22050 Hz, as the shipped ones are;
        // at the device's own rate they need no resampling when a skin loads.
        FOpen = Mix_OpenAudio(SoundRate, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
        if (FOpen)
            Mix_AllocateChannels(1);
    }

    ~AudioDevice()
    {
        if (FOpen) {
            Mix_HaltChannel(-1);
            if (FFileSound != nullptr)
                Mix_FreeChunk(FFileSound);
            Mix_CloseAudio();
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool FOpen = false;
    Mix_Chunk* FFileSound = nullptr;
};

}

class WavePlayerAccess {
public:
    static Mix_Chunk* Chunk(const WaveSound* sound) { return sound == nullptr ? nullptr : sound->FChunk; }
};

WaveSound::WaveSound(std::vector<char> image) : FImage(std::move(image))
{
    if (!AudioDevice::Get().IsOpen() || FImage.empty())
        return;
    FChunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(FImage.data(), static_cast<int>(FImage.size())), 1);
}

WaveSound::~WaveSound()
{
    // Freeing a chunk stops it first where it plays.
    if (FChunk != nullptr)
        Mix_FreeChunk(FChunk);
}

namespace WavePlayer {

void PlayAsync(const WaveSound* sound)
{
    if (AudioDevice::Get().IsOpen())
        AudioDevice::Get().PlayChunk(WavePlayerAccess::Chunk(sound));
}

void PlaySync(const WaveSound* sound)
{
    PlayAsync(sound);
    while (IsPlaying())
        SDL_Delay(5);
}

void PlayFileAsync(const std::string& fileName)
{
    if (AudioDevice::Get().IsOpen() && FileExists(fileName))
        AudioDevice::Get().PlayFile(ResolveFileName(fileName).string());
}

bool IsPlaying()
{
    return AudioDevice::Get().IsOpen() && Mix_Playing(-1) != 0;
}

}
