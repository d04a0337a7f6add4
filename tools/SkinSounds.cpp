/*
 * Turns a table of tunes into wave files and into the description section that names them. Each
 * tune's notes are summed into one buffer, scaled to a common peak, wrapped by WaveFile and
 * written below the given root. The files and the section read the same table, so a sound added
 * there appears in both.
 */
#include "Art.h"
#include "SkinSounds.h"
#include "WaveFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <vector>

// Short bell-like tunes, synthesised note by note and written as 16-bit PCM
// mono wave files.
namespace {

constexpr int SampleRate = 22050;

// Start and Length are in seconds, Frequency in hertz. Notes may overlap: in the LEVEL tune the
// second starts at 0.12 while the first sounds until 0.22.
struct Note {
    double Frequency;
    double Start;
    double Length;
    double Loudness;
};

struct SkinSound {
    const char* Key;
    const char* FileName;
    std::vector<Note> Tune;
};

const std::vector<SkinSound>& DefaultSounds()
{
    // Built on the first call, so the table is ready even for a caller that runs during static
    // initialisation.
    static const std::vector<SkinSound> sounds = {
        {"LEVEL", "level.wav", {{523.3, 0, 0.22, 1}, {659.3, 0.12, 0.22, 1}, {784.0, 0.24, 0.22, 1}, {1046.5, 0.36, 0.6, 1.1}}},
        {"GAMEOVER", "gameover.wav", {{392.0, 0, 0.38, 1}, {311.1, 0.3, 0.38, 1}, {261.6, 0.6, 0.6, 1.1}}},
        {"REMOVE", "remove.wav", {{880.0, 0, 0.09, 1}, {1318.5, 0.045, 0.11, 0.8}}},
        {"NEWGAME", "newgame.wav", {{523.3, 0, 0.3, 1}, {659.3, 0.09, 0.3, 1}, {784.0, 0.18, 0.3, 1}}},
        {"CYCLE", "cycle.wav", {{1046.5, 0, 0.12, 0.7}, {1318.5, 0.04, 0.12, 0.7}, {1568.0, 0.08, 0.16, 0.7}}},
        {"STARTGAME", "start.wav", {{392.0, 0, 0.9, 0.8}, {523.3, 0.1, 0.9, 0.8}, {659.3, 0.2, 0.9, 0.8}, {784.0, 0.3, 0.9, 0.9}}},
        {"QUITGAME", "quit.wav", {{784.0, 0, 0.3, 1}, {523.3, 0.18, 0.5, 1}}},
    };
    return sounds;
}

// A soft bell: a few harmonics, a quick attack, an exponential fade and a
// short release so that no note ends with a click.
double Bell(const Note& note, double t)
{
    constexpr double Attack = 0.006;
    constexpr double Release = 0.012;
    // Synthesise asks every note about every sample, so t is often before the note's start or past
    // its end.
    if (t < 0 || t > note.Length)
        return 0;
    const double rise = std::min(1.0, t / Attack);
    const double fall = std::min(1.0, (note.Length - t) / Release);
    // Length must be above zero, as it is the divisor; the fade reaches about 0.05 at the note's
    // end, whatever its length.
    const double decay = std::exp(-3.0 * t / note.Length);
    const double phase = 2 * std::numbers::pi * note.Frequency * t;
    const double tone = std::sin(phase) + 0.35 * std::sin(2 * phase) + 0.12 * std::sin(3 * phase);
    return note.Loudness * rise * fall * decay * tone;
}

std::vector<std::int16_t> Synthesise(const std::vector<Note>& tune)
{
    double end = 0;
    for (const Note& note : tune)
        end = std::max(end, note.Start + note.Length);
    // The last note to end sets the size: REMOVE ends at 0.155 seconds, which gives 3417 + 1
    // samples.
    std::vector<double> mix(static_cast<std::size_t>(end * SampleRate) + 1);
    for (const Note& note : tune)
        for (std::size_t i = 0; i < mix.size(); ++i)
            mix[i] += Bell(note, static_cast<double>(i) / SampleRate - note.Start);
    double peak = 0;
    for (double sample : mix)
        peak = std::max(peak, std::abs(sample));
    std::vector<std::int16_t> samples;
    // The loudest sample of every tune lands at 19660, so Loudness only weighs notes against
    // others of the same tune. Dividing by the peak needs a tune with at least one sounding note.
    for (double sample : mix)
        samples.push_back(static_cast<std::int16_t>(std::lround(sample / peak * 0.6 * 32767)));
    return samples;
}

void RenderDefaultSounds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "skins" / "default";
    std::filesystem::create_directories(folder);
    for (const SkinSound& sound : DefaultSounds()) {
        const std::vector<std::uint8_t> bytes = WaveFile(Synthesise(sound.Tune), SampleRate);
        std::ofstream file(folder / sound.FileName, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A stream that failed to open stays failed, so this test catches that too; the whole
        // program then ends with status 1.
        if (!file) {
            std::fprintf(stderr, "cannot write %s\n", sound.FileName);
            std::exit(1);
        }
    }
}

const ArtRegistration Registration("default skin sounds", RenderDefaultSounds);

}

std::string AudioSection()
{
    // Gives lines such as LEVEL=level.wav, in table order.
    std::string section = "[audio]\n";
    for (const SkinSound& sound : DefaultSounds())
        section += std::string(sound.Key) + "=" + sound.FileName + "\n";
    return section;
}
