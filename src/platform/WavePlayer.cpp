#include "platform/WavePlayer.h"

#include "platform/FileSystem.h"

#include <SDL.h>
#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Skins' sounds are short mono effects at 22050 Hz, as the shipped ones are:
// in the device's own format they play with no conversion and no copy.
constexpr int SoundRate = 22050;
constexpr Uint16 BufferSamples = 512;

// The one sound device, with its one queue of samples.
class AudioDevice {
public:
    static AudioDevice& Get()
    {
        static AudioDevice device;
        return device;
    }

    bool IsOpen() const { return FDevice != 0; }
    const SDL_AudioSpec& Format() const { return FFormat; }

    // Clearing the queue also frees SDL's store of played packets, so that a
    // sound played from its file is gone at the next sound at the latest.
    void Play(std::span<const std::uint8_t> samples, const void* owner)
    {
        SDL_ClearQueuedAudio(FDevice);
        FOwner = owner;
        if (!samples.empty())
            SDL_QueueAudio(FDevice, samples.data(), static_cast<Uint32>(samples.size()));
    }

    void Release(const void* owner)
    {
        if (IsOpen() && FOwner == owner)
            Play({}, nullptr);
    }

    bool IsPlaying() const { return IsOpen() && SDL_GetQueuedAudioSize(FDevice) > 0; }

    // The samples the device has taken from the queue and not yet played.
    int BufferMilliseconds() const { return FFormat.samples * 1000 / std::max(FFormat.freq, 1) + 1; }

private:
    AudioDevice()
    {
        // SDL would otherwise take over SIGINT and SIGTERM, and the program
        // would no longer end when asked to.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return;
        SDL_AudioSpec wanted{};
        wanted.freq = SoundRate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 1;
        wanted.samples = BufferSamples;
        FDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &FFormat, 0);
        if (FDevice != 0)
            SDL_PauseAudioDevice(FDevice, 0);
    }

    ~AudioDevice()
    {
        if (FDevice != 0)
            SDL_CloseAudioDevice(FDevice);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    SDL_AudioDeviceID FDevice = 0;
    SDL_AudioSpec FFormat{};
    const void* FOwner = nullptr;
};

// A wave as SDL decodes it, freed with it.
struct TWave {
    TWave() = default;
    TWave(const TWave&) = delete;
    TWave& operator=(const TWave&) = delete;
    ~TWave() { SDL_FreeWAV(Buffer); }

    bool Load(SDL_RWops* source) { return SDL_LoadWAV_RW(source, 1, &Format, &Buffer, &Length) != nullptr && Length > 0; }
    bool InFormatOf(const SDL_AudioSpec& device) const
    {
        return Format.freq == device.freq && Format.format == device.format && Format.channels == device.channels;
    }
    std::span<const std::uint8_t> Samples() const { return {Buffer, Length}; }

    SDL_AudioSpec Format{};
    Uint8* Buffer = nullptr;
    Uint32 Length = 0;
};

std::uint32_t ReadLittleEndian32(const std::vector<char>& image, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(image[at + static_cast<std::size_t>(i)]);
    return value;
}

// The samples of the image's "data" chunk, where they lie in the image.
std::span<const std::uint8_t> DataChunk(const std::vector<char>& image)
{
    for (std::size_t at = 12; at + 8 <= image.size();) {
        const std::size_t size = ReadLittleEndian32(image, at + 4);
        if (std::memcmp(&image[at], "data", 4) == 0)
            return {reinterpret_cast<const std::uint8_t*>(&image[at + 8]), std::min(size, image.size() - at - 8)};
        at += 8 + size + size % 2;
    }
    return {};
}

// The samples in the device's format; none when they cannot be converted.
std::vector<std::uint8_t> Converted(const TWave& wave, const SDL_AudioSpec& device)
{
    SDL_AudioCVT conversion;
    if (SDL_BuildAudioCVT(&conversion, wave.Format.format, wave.Format.channels, wave.Format.freq, device.format,
                          device.channels, device.freq) < 0)
        return {};
    std::vector<std::uint8_t> samples(std::size_t{wave.Length} * static_cast<std::size_t>(conversion.len_mult));
    std::memcpy(samples.data(), wave.Buffer, wave.Length);
    conversion.buf = samples.data();
    conversion.len = static_cast<int>(wave.Length);
    if (conversion.needed && SDL_ConvertAudio(&conversion) != 0)
        return {};
    samples.resize(conversion.needed ? static_cast<std::size_t>(conversion.len_cvt) : wave.Length);
    samples.shrink_to_fit();
    return samples;
}

}

class WavePlayerAccess {
public:
    static std::span<const std::uint8_t> Samples(const WaveSound* sound)
    {
        return sound == nullptr ? std::span<const std::uint8_t>() : sound->FSamples;
    }
};

std::optional<int> WaveMilliseconds(const std::vector<char>& image)
{
    TWave wave;
    if (!wave.Load(SDL_RWFromConstMem(image.data(), static_cast<int>(image.size()))))
        return std::nullopt;
    const auto frameBytes = static_cast<std::uint64_t>(SDL_AUDIO_BITSIZE(wave.Format.format) / 8 * wave.Format.channels);
    if (frameBytes == 0 || wave.Format.freq <= 0)
        return std::nullopt;
    return static_cast<int>(std::uint64_t{wave.Length} * 1000 / frameBytes / static_cast<std::uint64_t>(wave.Format.freq));
}

WaveSound::WaveSound(std::vector<char> image) : FImage(std::move(image))
{
    const AudioDevice& device = AudioDevice::Get();
    TWave wave;
    if (!device.IsOpen() || FImage.empty()
        || !wave.Load(SDL_RWFromConstMem(FImage.data(), static_cast<int>(FImage.size()))))
        return;
    const std::span<const std::uint8_t> chunk = DataChunk(FImage);
    if (wave.InFormatOf(device.Format()) && chunk.size() >= wave.Length
        && std::memcmp(chunk.data(), wave.Buffer, wave.Length) == 0) {
        FSamples = chunk.first(wave.Length);
        return;
    }
    FConverted = Converted(wave, device.Format());
    FSamples = FConverted;
    if (!FConverted.empty())
        FImage = {};
}

WaveSound::~WaveSound()
{
    AudioDevice::Get().Release(this);
}

namespace WavePlayer {

void PlayAsync(const WaveSound* sound)
{
    if (AudioDevice::Get().IsOpen())
        AudioDevice::Get().Play(WavePlayerAccess::Samples(sound), sound);
}

void PlaySync(const WaveSound* sound)
{
    PlayAsync(sound);
    if (!IsPlaying())
        return;
    while (IsPlaying())
        SDL_Delay(5);
    SDL_Delay(static_cast<Uint32>(AudioDevice::Get().BufferMilliseconds()));
}

// The decoded file goes as soon as its samples are queued.
void PlayFileAsync(const std::string& fileName)
{
    AudioDevice& device = AudioDevice::Get();
    TWave wave;
    if (!device.IsOpen() || !FileExists(fileName)
        || !wave.Load(SDL_RWFromFile(ResolveFileName(fileName).c_str(), "rb")))
        return;
    if (wave.InFormatOf(device.Format()))
        device.Play(wave.Samples(), nullptr);
    else
        device.Play(Converted(wave, device.Format()), nullptr);
}

void OpenDevice()
{
    AudioDevice::Get();
}

bool IsPlaying()
{
    return AudioDevice::Get().IsPlaying();
}

}
