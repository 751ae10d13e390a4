/*
 * Synthesises every sound effect and music track from arithmetic alone, so each build writes the
 * same bytes. EffectNames and MusicNames fix the file paths. WriteSounds strips each effect path
 * back to a bare name, and Effect maps that name either to Render (overlapping gliding tones) or
 * to Loop (whole-period partials); Pcm then scales the result into 16-bit samples for a mono WAV.
 * Music builds a pad and a seeded melody as interleaved stereo floats, normalises them and encodes
 * them as Ogg. Pentatonic is the pitch table both paths share.
 */
#include "tools/databuild/Sounds.h"

#include "tools/writers/SoundWriter.h"

#include <algorithm>
#include <cmath>

namespace DataBuild {

namespace {

const double TwoPi = 6.283185307179586;

// One voice of an effect: a tone gliding from one frequency to another under
// an attack-decay envelope, with a few harmonics.
struct Tone {
    double start, length;  // seconds
    double from, to;       // Hz
    // Peak amplitude before the envelope; overlapping tones add up, and Pcm brings anything above
    // 0.7 back down.
    double level;
    double brightness;     // weight of the 2nd and 3rd harmonics
};

std::vector<double> Render(const std::vector<Tone>& tones, double seconds) {
    // The output length comes from seconds, not from the tones: the bound on first + i cuts off a
    // tone that runs past it, and a tone starting after it adds nothing.
    std::vector<double> out(static_cast<std::size_t>(seconds * EffectRate), 0.0);
    for (const Tone& tone : tones) {
        double phase = 0;
        const std::size_t first = static_cast<std::size_t>(tone.start * EffectRate);
        const std::size_t count = static_cast<std::size_t>(tone.length * EffectRate);
        for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
            const double t = static_cast<double>(i) / static_cast<double>(count);
            // The frequency glides geometrically, so the pitch moves evenly in musical terms; for
            // 900 to 600 Hz, t = 0.5 gives 900 * sqrt(2/3), about 735 Hz.
            const double frequency = tone.from * std::pow(tone.to / tone.from, t);
            // The phase is accumulated rather than computed as frequency times time, so a gliding
            // pitch never jumps between samples.
            phase += TwoPi * frequency / EffectRate;
            // Linear fade-in over 0.005 s, about 110 samples at 22050 Hz, so the tone does not
            // click as it starts.
            const double attack = std::min(1.0, static_cast<double>(i) / (0.005 * EffectRate));
            // (1 - t)^2 falls to zero at the tone's last sample, so every tone ends silent;
            // halfway through it is at a quarter.
            const double envelope = attack * std::pow(1.0 - t, 2.0);
            // Brightness 0 gives a pure sine; brightness 1 adds the second harmonic at half and
            // the third at a quarter of the fundamental.
            const double wave = std::sin(phase) + tone.brightness * (0.5 * std::sin(2 * phase) + 0.25 * std::sin(3 * phase));
            out[first + i] += tone.level * envelope * wave;
        }
    }
    return out;
}

// A loop of whole periods: every partial makes an integer number of cycles
// in the loop's length.
std::vector<double> Loop(double seconds, const std::vector<std::pair<int, double>>& cyclesAndLevels,
                         int tremoloCycles) {
    const std::size_t count = static_cast<std::size_t>(seconds * EffectRate);
    std::vector<double> out(count, 0.0);
    for (std::size_t i = 0; i < count; ++i) {
        // x runs over [0, 1) while count samples make one full loop, so a sample at index count
        // would equal sample 0 whatever count truncates to.
        const double x = static_cast<double>(i) / static_cast<double>(count);
        double value = 0;
        for (const auto& [cycles, level] : cyclesAndLevels)
            value += level * std::sin(TwoPi * cycles * x);
        // The tremolo swings the gain between 0.5 and 1.0. With a whole number of tremoloCycles it
        // also lines up at the loop point.
        out[i] = value * (0.75 + 0.25 * std::sin(TwoPi * tremoloCycles * x));
    }
    return out;
}

std::string Pcm(const std::vector<double>& samples) {
    double peak = 1e-9;
    for (double s : samples)
        peak = std::max(peak, std::fabs(s));
    // Loud sounds are brought down to a 0.7 peak and quiet ones are left as they are: peak 1.4
    // gives scale 0.5, and peak 0.3 gives scale 1.
    const double scale = 0.7 / std::max(peak, 0.7);
    std::vector<std::int16_t> pcm;
    pcm.reserve(samples.size());
    for (double s : samples)
        pcm.push_back(static_cast<std::int16_t>(std::lround(std::clamp(s * scale, -1.0, 1.0) * 32767.0)));
    return DataWriters::Pcm16(pcm);
}

// Notes of a major pentatonic scale above the root, step n.
double Pentatonic(double root, int step) {
    static const int semitones[5] = {0, 2, 4, 7, 9};
    // Floor division, so negative steps go down an octave: step -1 gives octave (-5)/5 = -1 and
    // degree 4. Five steps make one octave, so step 7 gives octave 1, degree 2, which is root *
    // 2^(1 + 4/12).
    const int octave = step >= 0 ? step / 5 : (step - 4) / 5;
    const int degree = step - 5 * octave;
    return root * std::pow(2.0, octave + semitones[degree] / 12.0);
}

std::vector<double> Effect(const std::string& name) {
    // C5 in Hz, the root that most effects build on.
    const double c5 = 523.25;
    if (name == "button_select_0")
        return Render({{0, 0.08, 1400, 1500, 0.5, 0.2}}, 0.1);
    if (name == "button_select_1")
        return Render({{0, 0.08, 1250, 1350, 0.5, 0.2}}, 0.1);
    if (name == "button_click")
        return Render({{0, 0.12, 900, 600, 0.7, 0.5}, {0.01, 0.1, 1800, 1200, 0.3, 0.0}}, 0.14);
    if (name == "edit_box_print")
        return Render({{0, 0.04, 2400, 2000, 0.4, 0.6}}, 0.05);
    // The ratios 1.26, 1.5 and 2 are close to a major third, a fifth and an octave above c5; the
    // notes start 0.12 s apart as a rising arpeggio.
    if (name == "upgrade")
        return Render({{0, 0.5, c5, c5, 0.5, 0.3}, {0.12, 0.5, c5 * 1.26, c5 * 1.26, 0.5, 0.3},
                       {0.24, 0.5, c5 * 1.5, c5 * 1.5, 0.5, 0.3}, {0.36, 0.9, c5 * 2, c5 * 2, 0.6, 0.3}},
                      1.3);
    if (name == "window_appear")
        return Render({{0, 0.3, 300, 700, 0.5, 0.2}}, 0.32);
    if (name == "window_disappear")
        return Render({{0, 0.3, 700, 300, 0.5, 0.2}}, 0.32);
    if (name.rfind("character_paise_", 0) == 0) {
        // Only the last character is read as the index, so these names work for a single digit;
        // EffectNames makes 0 to 8. Index 8 plays steps 8, 10 and 12.
        const int n = name.back() - '0';
        std::vector<Tone> tones;
        for (int i = 0; i < 3; ++i)
            tones.push_back({0.09 * i, 0.3, Pentatonic(c5, n + 2 * i), Pentatonic(c5, n + 2 * i), 0.5, 0.2});
        return Render(tones, 0.55);
    }
    if (name == "bad_swap")
        return Render({{0, 0.25, 220, 160, 0.6, 0.6}, {0.08, 0.2, 200, 140, 0.4, 0.6}}, 0.32);
    if (name == "bonus_color_destruction") {
        std::vector<Tone> tones;
        // Each of the six tones glides up five scale steps, exactly one octave, and each one
        // starts two steps higher and 0.05 s later than the one before.
        for (int i = 0; i < 6; ++i)
            tones.push_back({0.05 * i, 0.5, Pentatonic(c5, 2 * i), Pentatonic(c5, 2 * i + 5), 0.4, 0.3});
        return Render(tones, 0.85);
    }
    if (name == "bonus_combination_destruction")
        return Render({{0, 0.5, 900, 200, 0.6, 0.4}, {0.05, 0.4, 1200, 300, 0.3, 0.2}}, 0.55);
    if (name == "bonus_item_destruction")
        return Render({{0, 0.35, 1500, 400, 0.6, 0.3}}, 0.4);
    if (name.rfind("combination_", 0) == 0) {
        // combination_n plays n + 1 rising notes 0.06 s apart and adds 0.06 s to the length per
        // extra note, so combination_4 lasts 0.64 s.
        const int n = name.back() - '0';
        std::vector<Tone> tones;
        for (int i = 0; i <= n; ++i)
            tones.push_back({0.06 * i, 0.3, Pentatonic(c5, 2 + i), Pentatonic(c5, 2 + i), 0.5, 0.25});
        return Render(tones, 0.4 + 0.06 * n);
    }
    if (name == "deselect")
        return Render({{0, 0.1, 900, 700, 0.5, 0.2}}, 0.12);
    if (name == "select")
        return Render({{0, 0.1, 700, 950, 0.5, 0.2}}, 0.12);
    if (name == "swap")
        return Render({{0, 0.18, 500, 800, 0.5, 0.3}, {0.05, 0.15, 800, 500, 0.3, 0.1}}, 0.22);
    if (name == "level_begin")
        return Render({{0, 0.6, Pentatonic(c5, 0), Pentatonic(c5, 0), 0.5, 0.3},
                       {0.15, 0.6, Pentatonic(c5, 2), Pentatonic(c5, 2), 0.5, 0.3},
                       {0.3, 0.9, Pentatonic(c5, 4), Pentatonic(c5, 4), 0.5, 0.3}},
                      1.25);
    if (name == "level_end")
        return Render({{0, 0.5, Pentatonic(c5, 0), Pentatonic(c5, 0), 0.5, 0.3},
                       {0.12, 0.5, Pentatonic(c5, 2), Pentatonic(c5, 2), 0.5, 0.3},
                       {0.24, 0.5, Pentatonic(c5, 4), Pentatonic(c5, 4), 0.5, 0.3},
                       {0.36, 1.2, Pentatonic(c5, 5), Pentatonic(c5, 5), 0.6, 0.3}},
                      1.6);
    if (name == "level_failed")
        return Render({{0, 0.5, 440, 415, 0.5, 0.3}, {0.3, 0.5, 392, 370, 0.5, 0.3}, {0.6, 1.0, 330, 290, 0.5, 0.3}},
                      1.65);
    // The loops: a slider's hum and the two count-ups' shimmer.
    if (name == "volume_slider")
        return Loop(0.2, {{80, 0.6}, {160, 0.2}}, 4);
    if (name == "charge_score")
        return Loop(0.4, {{360, 0.5}, {540, 0.3}}, 8);
    // Every name not matched above falls through to this loop, charge_mana among them.
    return Loop(0.4, {{240, 0.5}, {480, 0.25}}, 6);  // charge_mana
}

// A track: a soft pad under a plucked pentatonic tune, every note ending
// before the last bar's end so the track loops without a seam.
std::string Music(double root, double beatsPerMinute, std::uint32_t seed, int bars) {
    // beat is the length of one beat in seconds, and a bar is four beats; the menu track at 84 bpm
    // and 8 bars lasts 8 * 4 * 60 / 84, about 22.86 s.
    const double beat = 60.0 / beatsPerMinute;
    const double seconds = bars * 4 * beat;
    const std::size_t frames = static_cast<std::size_t>(seconds * MusicRate);
    // Interleaved stereo: frame k's left sample sits at 2k and its right sample at 2k + 1.
    std::vector<float> samples(frames * 2, 0.0f);
    auto add = [&](double start, double length, double frequency, double level, double pan, bool pluck) {
        const std::size_t first = static_cast<std::size_t>(start * MusicRate);
        // Notes are cut at the track's end instead of running past the buffer.
        const std::size_t count = std::min(static_cast<std::size_t>(length * MusicRate), frames - first);
        for (std::size_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / MusicRate;
            const double x = static_cast<double>(i) / static_cast<double>(count);
            // A pluck decays to e^-4 of its level over its length after a 4 ms rise; a pad swells
            // and fades as one half sine across its length.
            double envelope = pluck ? std::exp(-4.0 * t / length) * std::min(1.0, t / 0.004)
                                    : std::sin(3.14159265358979 * x);
            envelope *= std::min(1.0, (1.0 - x) * 50.0);  // no tail crosses the note's end
            const double phase = TwoPi * frequency * t;
            const double wave = pluck ? std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase)
                                      : std::sin(phase) + 0.2 * std::sin(2 * phase + 0.5);
            const double value = level * envelope * wave;
            // Pan -0.3 sends 1.3 of the value to the left and 0.7 to the right; the two sides
            // always sum to twice the value.
            samples[2 * (first + i)] += static_cast<float>(value * (1.0 - pan));
            samples[2 * (first + i) + 1] += static_cast<float>(value * (1.0 + pan));
        }
    };
    const int chords[4] = {0, 3, 4, 2};  // steps of the scale under each bar
    std::uint32_t state = seed;
    auto next = [&state] {
        // A linear congruential step modulo 2^32 from a fixed seed, so each track comes out the
        // same on every build. The shift drops the low bits, which repeat with short periods in
        // this kind of generator.
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    // The melody's current scale step; it wanders from here but stays within steps 2 to 11.
    int step = 5;
    for (int bar = 0; bar < bars; ++bar) {
        const double barStart = bar * 4 * beat;
        const int chord = chords[bar % 4];
        // Three pad voices two steps apart form the bar's chord an octave below root, panned left,
        // centre and right.
        for (int voice = 0; voice < 3; ++voice)
            add(barStart, 4 * beat, Pentatonic(root / 2, chord + 2 * voice), 0.07, voice == 1 ? 0.0 : (voice ? 0.3 : -0.3),
                false);
        for (int eighth = 0; eighth < 8; ++eighth) {
            // About one eighth in three is a rest. A rest uses one draw and a note uses two, so
            // changing this test reshuffles every later note.
            if (next() % 3 == 0)
                continue;
            // The step moves by -2 to +2 per note.
            step = std::clamp(step + static_cast<int>(next() % 5) - 2, 2, 11);
            const double start = barStart + eighth * beat / 2;
            // Lengths are capped at the time left, so the last eighth of the last bar rings for
            // only half a beat and nothing crosses the loop point.
            add(start, std::min(2 * beat, seconds - start), Pentatonic(root, step), 0.16, (eighth % 2 ? 0.25 : -0.25),
                true);
        }
    }
    float peak = 1e-6f;
    for (float s : samples)
        peak = std::max(peak, std::fabs(s));
    for (float& s : samples)
        s *= 0.8f / peak;
    return DataWriters::EncodeOgg(samples, 2, MusicRate, 0.2f);
}

}  // namespace

std::vector<SoundName> EffectNames() {
    std::vector<SoundName> names;
    for (const char* menu : {"button_select_0", "button_select_1", "button_click", "edit_box_print", "upgrade",
                             "window_appear", "window_disappear"})
        names.push_back({std::string("data\\audio\\menu\\") + menu + ".wav", false});
    // These three are flagged as loops, and Effect renders them with Loop so their ends meet.
    for (const char* loop : {"volume_slider", "charge_score", "charge_mana"})
        names.push_back({std::string("data\\audio\\menu\\") + loop + ".wav", true});
    std::vector<std::string> game;
    // These names must match Effect's prefixes; character_paise_ and combination_ take their index
    // from the last character only.
    for (int i = 0; i < 9; ++i)
        game.push_back("character_paise_" + std::to_string(i));
    for (const char* name : {"bad_swap", "bonus_color_destruction", "bonus_combination_destruction",
                             "bonus_item_destruction", "deselect", "level_begin", "level_end", "level_failed", "select",
                             "swap"})
        game.push_back(name);
    for (int i = 0; i < 5; ++i)
        game.push_back("combination_" + std::to_string(i));
    for (const std::string& name : game)
        names.push_back({"data\\audio\\game\\" + name + ".wav", false});
    return names;
}

std::vector<std::string> MusicNames() {
    return {"data\\audio\\music\\menu.ogg", "data\\audio\\music\\game0.ogg", "data\\audio\\music\\game1.ogg"};
}

void WriteSounds(GameFolder& folder) {
    for (const SoundName& sound : EffectNames()) {
        // The stem is the file name after the last backslash; dropping its four-character ".wav"
        // leaves the name that Effect dispatches on.
        const std::string stem = sound.name.substr(sound.name.rfind('\\') + 1);
        folder.WriteBinary(sound.name, DataWriters::Wav(1, 16, EffectRate, Pcm(Effect(stem.substr(0, stem.size() - 4)))));
    }
    const std::vector<std::string> music = MusicNames();
    // Root, tempo, seed and bar count per track: G4 at 84 bpm for the menu, then A4 at 96 bpm and
    // about F4 at 90 bpm for the two game tracks.
    folder.WriteBinary(music[0], Music(392.0, 84, 7, 8));
    folder.WriteBinary(music[1], Music(440.0, 96, 11, 10));
    folder.WriteBinary(music[2], Music(349.23, 90, 23, 10));
}

}  // namespace DataBuild
