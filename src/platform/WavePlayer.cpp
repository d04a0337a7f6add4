#include "platform/WavePlayer.h"

#include "platform/ErrorReport.h"

#include <SDL.h>
#include <algorithm>
#include <alsa/asoundlib.h>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <utility>

namespace {

// Skins' sounds are short mono effects at 22050 Hz, as the shipped ones are:
// in the device's own format they play with no conversion and no copy.
constexpr int SoundRate = 22050;
constexpr Uint16 BufferSamples = 512;
// A device that stops asking for samples holds a synchronous sound no longer
// than its length and this.
constexpr auto StallLimit = std::chrono::seconds(1);

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// ALSA reports on standard error every device it looks for and does not find:
// eight lines at every start on a machine without sound. SDL loads ALSA when
// it tries it; loaded here first, the library is told to keep quiet for as
// long as SDL keeps it. The device's own outcome is reported once, below.
class TQuietAlsa {
public:
    TQuietAlsa() : FLibrary(dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL))
    {
        using TSetHandler = int (*)(snd_lib_error_handler_t);
        if (FLibrary != nullptr)
            if (const auto setHandler = reinterpret_cast<TSetHandler>(dlsym(FLibrary, "snd_lib_error_set_handler")))
                setHandler(&IgnoreAlsaMessage);
    }
    ~TQuietAlsa()
    {
        if (FLibrary != nullptr)
            dlclose(FLibrary);
    }
    TQuietAlsa(const TQuietAlsa&) = delete;
    TQuietAlsa& operator=(const TQuietAlsa&) = delete;

private:
    void* FLibrary;
};

// The one sound device. Its thread takes the samples of the one sound from
// where they lie, a buffer at a time, and tells when the last buffer has gone.
class AudioDevice {
public:
    static AudioDevice& Get()
    {
        static AudioDevice device;
        return device;
    }

    bool IsOpen() const { return FDevice != 0; }
    const SDL_AudioSpec& Format() const { return FFormat; }

    // Cuts off the sound playing and starts the samples, which stay where they
    // lie while they play; owner names them for Release.
    void Play(std::span<const std::uint8_t> samples, const void* owner)
    {
        const std::lock_guard lock(FMutex);
        Start(samples, owner);
    }

    // Under one hold of the lock, so that a sound started meanwhile is not cut off.
    void Release(const void* owner)
    {
        const std::lock_guard lock(FMutex);
        if (IsOpen() && FOwner == owner)
            Start({}, nullptr);
    }

    bool IsPlaying()
    {
        const std::lock_guard lock(FMutex);
        return !FEnded;
    }

    // Returns once the sound playing has ended.
    void WaitForEnd()
    {
        std::unique_lock lock(FMutex);
        FEnd.wait_for(lock, FLength + StallLimit, [this] { return FEnded; });
    }

private:
    AudioDevice()
    {
        const TQuietAlsa quiet;
        // SDL would otherwise take over SIGINT and SIGTERM, and the program
        // would no longer end when asked to.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            ReportSilence();
            return;
        }
        SDL_AudioSpec wanted{};
        wanted.freq = SoundRate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 1;
        wanted.samples = BufferSamples;
        wanted.callback = &AudioDevice::Fill;
        wanted.userdata = this;
        FDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &FFormat, 0);
        if (FDevice == 0)
            ReportSilence();
        else
            SDL_PauseAudioDevice(FDevice, 0);
    }

    ~AudioDevice()
    {
        if (FDevice != 0)
            SDL_CloseAudioDevice(FDevice);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    static void ReportSilence()
    {
        ReportError(std::string("no sound device, the game plays silently (") + SDL_GetError() + ")");
    }

    void Start(std::span<const std::uint8_t> samples, const void* owner)
    {
        FSamples = samples;
        FPlayed = 0;
        FOwner = owner;
        FEnded = samples.empty();
        const auto frameBytes = static_cast<std::size_t>(SDL_AUDIO_BITSIZE(FFormat.format) / 8 * FFormat.channels);
        const std::size_t bytesPerSecond = std::max<std::size_t>(frameBytes * static_cast<std::size_t>(FFormat.freq), 1);
        FLength = std::chrono::milliseconds(samples.size() * 1000 / bytesPerSecond);
    }

    // On the device's thread. The call after the one that took the last
    // samples comes once the device has played them: the sound has ended.
    static void SDLCALL Fill(void* userdata, Uint8* stream, int length)
    {
        AudioDevice& device = *static_cast<AudioDevice*>(userdata);
        const auto wanted = static_cast<std::size_t>(length);
        std::unique_lock lock(device.FMutex);
        const std::size_t taken = std::min(wanted, device.FSamples.size() - device.FPlayed);
        std::copy_n(device.FSamples.data() + device.FPlayed, taken, stream);
        std::fill_n(stream + taken, wanted - taken, device.FFormat.silence);
        device.FPlayed += taken;
        if (taken > 0 || device.FEnded)
            return;
        device.FEnded = true;
        lock.unlock();
        device.FEnd.notify_all();
    }

    SDL_AudioDeviceID FDevice = 0;
    SDL_AudioSpec FFormat{};
    std::mutex FMutex;
    std::condition_variable FEnd;
    std::span<const std::uint8_t> FSamples;
    std::size_t FPlayed = 0;
    const void* FOwner = nullptr;
    bool FEnded = true;
    std::chrono::milliseconds FLength{0};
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
    if (AudioDevice::Get().IsOpen())
        AudioDevice::Get().WaitForEnd();
}

void OpenDevice()
{
    AudioDevice::Get();
}

bool IsPlaying()
{
    AudioDevice& device = AudioDevice::Get();
    return device.IsOpen() && device.IsPlaying();
}

}
