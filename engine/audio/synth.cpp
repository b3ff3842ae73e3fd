#include "engine/audio/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>

namespace engine {

namespace {

using Samples = std::vector<float>;
constexpr double two_pi = 2 * std::numbers::pi;

// A second-order filter (the usual audio-cookbook forms), retunable without losing its state.
class Biquad {
public:
    enum class Kind { low_pass, high_pass, band_pass };
    Biquad(Kind kind, double freq, double q, double rate) : kind_(kind) { tune(freq, q, rate); }

    void tune(double freq, double q, double rate) {
        const double w = two_pi * std::min(freq, rate * 0.45) / rate;
        const double alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
        switch (kind_) {
        case Kind::low_pass: b0_ = (1 - c) / 2, b1_ = 1 - c, b2_ = (1 - c) / 2; break;
        case Kind::high_pass: b0_ = (1 + c) / 2, b1_ = -(1 + c), b2_ = (1 + c) / 2; break;
        case Kind::band_pass: b0_ = alpha, b1_ = 0, b2_ = -alpha; break;
        }
        b0_ /= a0, b1_ /= a0, b2_ /= a0;
        a1_ = -2 * c / a0, a2_ = (1 - alpha) / a0;
    }
    float operator()(float x) {
        const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_, x1_ = x, y2_ = y1_, y1_ = y;
        return float(y);
    }

private:
    Kind kind_;
    double b0_ = 0, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Seeded per sound, so a sound never depends on what was made before it.
class Noise {
public:
    explicit Noise(unsigned seed) : rng_(seed) {}
    float operator()() { return dist_(rng_); }

private:
    std::minstd_rand rng_;
    std::uniform_real_distribution<float> dist_{-1.0f, 1.0f};
};

// Raised-cosine fade in over `attack` and out over `release` seconds, reaching exactly 0 at
// the first and the last sample.
void fade_ends(Samples& s, double rate, double attack, double release) {
    const double n = double(s.size()) - 1;
    const double a = std::max(1.0, attack * rate), r = std::max(1.0, release * rate);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double in = std::min(1.0, double(i) / a), out = std::min(1.0, (n - double(i)) / r);
        const double rise = 0.5 - 0.5 * std::cos(std::numbers::pi * in);
        const double fall = 0.5 - 0.5 * std::cos(std::numbers::pi * out);
        s[i] *= float(rise * fall);
    }
}

// A whole number of cycles of `freq` in `seconds` (at least `min_cycles`), so a loop of
// that tone closes on itself.
double snap_to_loop(double freq, double seconds, double min_cycles) {
    return std::max(min_cycles, std::round(freq * seconds / min_cycles) * min_cycles) / seconds;
}

// `made` holds n + fade samples of a steady sound; the tail beyond n is cross-faded into
// the head so the loop has no seam, then the loop is turned to start at its quietest pair
// of neighbouring samples.
Samples close_loop(Samples made, std::size_t n, std::size_t fade) {
    for (std::size_t i = 0; i < fade; ++i) {
        const double w = (double(i) + 0.5) / double(fade) * std::numbers::pi / 2;
        made[i] = float(made[i] * std::sin(w) + made[n + i] * std::cos(w));
    }
    made.resize(n);
    std::size_t best = 0;
    float quietest = std::abs(made[n - 1]) + std::abs(made[0]);
    for (std::size_t i = 1; i < n; ++i) {
        const float pair = std::abs(made[i - 1]) + std::abs(made[i]);
        if (pair < quietest) quietest = pair, best = i;
    }
    std::rotate(made.begin(), made.begin() + std::ptrdiff_t(best), made.end());
    return made;
}

struct EngineVoice {
    double firing_hz;  // combustion pulses per second at pitch 1
    int harmonics;
    double tilt;       // harmonic k has amplitude 1 / k^tilt
    double sharpness;  // of each combustion pulse
    double rumble;     // the half-order throb of uneven firing
    double roughness;  // combustion noise
    unsigned seed;
};

// Pulses of a harmonic-rich tone, one per firing; each pulse swells from and falls back to
// silence, so a loop built of whole firing cycles begins and ends at zero. The tone repeats
// every two firings (the half-order), so it is drawn once into a table and read out.
Samples engine_loop(const EngineVoice& v, std::size_t n, double rate) {
    const double seconds = double(n) / rate;
    const double f = snap_to_loop(v.firing_hz, seconds, 2);  // even: the half-order closes too
    Noise noise(v.seed);
    std::vector<double> phase(std::size_t(v.harmonics));
    for (double& p : phase) p = (noise() + 1) * std::numbers::pi;

    constexpr std::size_t table_size = 8192;  // over two firings
    std::vector<double> voiced(table_size + 1), pulse(table_size + 1);
    for (std::size_t j = 0; j <= table_size; ++j) {
        const double firings = 2.0 * double(j) / table_size;
        double tone = v.rumble * std::sin(std::numbers::pi * firings);
        for (int k = 1; k <= v.harmonics; ++k)
            tone += std::sin(two_pi * k * firings + phase[std::size_t(k - 1)]) / std::pow(k, v.tilt);
        const double swell = std::sin(std::numbers::pi * firings);
        pulse[j] = std::pow(swell * swell, v.sharpness);
        voiced[j] = pulse[j] * tone;
    }

    Biquad grit(Biquad::Kind::low_pass, 1800, 0.7, rate);
    Samples s(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double at = std::fmod(f * double(i) / rate, 2.0) / 2 * table_size;
        const auto j = std::min(std::size_t(at), table_size - 1);
        const double w = at - double(j);
        const auto read = [&](const std::vector<double>& t) { return t[j] + w * (t[j + 1] - t[j]); };
        s[i] = float(read(voiced) + read(pulse) * v.roughness * 4 * grit(noise()));
    }
    return s;
}

Samples tire_screech(std::size_t n, double rate) {
    Noise noise(31);
    Biquad hiss(Biquad::Kind::band_pass, 2600, 1.5, rate);
    Biquad wander(Biquad::Kind::low_pass, 12, 0.7, rate);
    Samples s(n);
    double phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        const double freq = 1050 + 45 * std::sin(two_pi * 6.5 * t) + 900 * wander(noise());
        phase += two_pi * freq / rate;
        const double squeal = std::sin(phase) + 0.45 * std::sin(2 * phase) + 0.2 * std::sin(3 * phase);
        const double flutter = 1 + 0.3 * std::sin(two_pi * 11 * t);
        s[i] = float(flutter * (squeal + 1.6 * hiss(noise())));
    }
    fade_ends(s, rate, 0.04, 0.3);
    return s;
}

// Air rushing past: noise through a band that sweeps up, over a low roar.
Samples boost(std::size_t n, double rate) {
    Noise noise(47);
    Biquad band(Biquad::Kind::band_pass, 400, 1.2, rate);
    Biquad roar(Biquad::Kind::low_pass, 180, 0.7, rate);
    Samples s(n);
    const double seconds = double(n) / rate;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        band.tune(400 * std::pow(8.0, t / seconds), 1.2, rate);
        const double decay = std::exp(-1.8 * t / seconds);
        s[i] = float(decay * (band(noise()) + 3 * roar(noise())));
    }
    fade_ends(s, rate, 0.06, 0.35 * seconds);
    return s;
}

Samples beep(std::size_t n, double rate, double freq) {
    Samples s(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double w = two_pi * freq * double(i) / rate;
        s[i] = float(std::sin(w) + 0.25 * std::sin(3 * w) + 0.1 * std::sin(5 * w));
    }
    fade_ends(s, rate, 0.005, 0.03);
    return s;
}

Samples click(std::size_t n, double rate) {
    Noise noise(5);
    Biquad tick(Biquad::Kind::high_pass, 3000, 0.7, rate);
    Samples s(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        const double ring = std::sin(two_pi * 2200 * t) * std::exp(-t / 0.008);
        s[i] = float(ring + tick(noise()) * std::exp(-t / 0.003));
    }
    fade_ends(s, rate, 0.0005, 0.01);
    return s;
}

// An exhaust bang: a burst, a low thump and a few crackles after it.
Samples backfire(std::size_t n, double rate) {
    Noise noise(71);
    Biquad body(Biquad::Kind::low_pass, 900, 0.9, rate);
    Biquad crackle(Biquad::Kind::band_pass, 1500, 2, rate);
    Samples s(n);
    double spark = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        if (noise() > 1 - 2 * 60 / rate * std::exp(-t / 0.12)) spark = 1;  // ~60 a second, thinning
        spark *= std::exp(-1 / (0.004 * rate));
        const double bang = 2.5 * body(noise()) * std::exp(-t / 0.03);
        const double thump = std::sin(two_pi * 70 * t) * std::exp(-t / 0.08);
        s[i] = float(bang + thump + 3 * spark * crackle(noise()));
    }
    fade_ends(s, rate, 0.001, 0.05);
    return s;
}

Samples spray(std::size_t n, double rate) {
    const std::size_t fade = std::min(n / 3, std::size_t(0.05 * rate));
    Noise noise(13);
    Biquad low(Biquad::Kind::high_pass, 1800, 0.7, rate);
    Biquad high(Biquad::Kind::low_pass, 9000, 0.7, rate);
    // Settle the filters first: their start-up would otherwise land inside the loop.
    for (int i = 0; i < 256; ++i) high(low(noise()));
    Samples s(n + fade);
    for (float& x : s) x = high(low(noise()));
    return close_loop(std::move(s), n, fade);
}

struct Recipe {
    std::string_view name;
    bool loops;
    Samples (*make)(std::size_t n, double rate);
};

constexpr std::array recipes{
    Recipe{"engine_idle", true,
           [](std::size_t n, double rate) { return engine_loop({60, 16, 0.9, 1.0, 0.5, 0.25, 11}, n, rate); }},
    Recipe{"rev", true,
           [](std::size_t n, double rate) { return engine_loop({95, 24, 0.7, 1.6, 0.3, 0.45, 23}, n, rate); }},
    Recipe{"spray", true, spray},
    Recipe{"tire_screech", false, tire_screech},
    Recipe{"boost", false, boost},
    Recipe{"beep", false, [](std::size_t n, double rate) { return beep(n, rate, 880); }},
    Recipe{"beep_go", false, [](std::size_t n, double rate) { return beep(n, rate, 1760); }},
    Recipe{"click", false, click},
    Recipe{"backfire", false, backfire},
};

constexpr std::array names = [] {
    std::array<std::string_view, recipes.size()> out{};
    for (std::size_t i = 0; i < recipes.size(); ++i) out[i] = recipes[i].name;
    return out;
}();

const Recipe* find_recipe(std::string_view clip) {
    for (const Recipe& r : recipes)
        if (r.name == clip) return &r;
    return nullptr;
}

}  // namespace

std::span<const std::string_view> synth_clip_names() { return names; }

bool synth_clip_loops(std::string_view clip) {
    const Recipe* recipe = find_recipe(clip);
    return recipe && recipe->loops;
}

std::optional<Pcm> synthesise(std::string_view clip, float seconds, std::string& error, int sample_rate) {
    const Recipe* recipe = find_recipe(clip);
    if (!recipe) {
        error = "no sound is made for clip '" + std::string(clip) + "'";
        return std::nullopt;
    }
    if (!(seconds > 0) || sample_rate < 8000) {
        error = "clip '" + std::string(clip) + "': cannot make " + std::to_string(seconds) + " s at " +
                std::to_string(sample_rate) + " samples a second";
        return std::nullopt;
    }
    const auto n = std::max<std::size_t>(2, std::size_t(std::lround(double(seconds) * sample_rate)));
    const Samples made = recipe->make(n, double(sample_rate));
    float peak = 0;
    for (float x : made) peak = std::max(peak, std::abs(x));
    // Headroom below full scale: several sounds play at once.
    const float gain = peak > 0 ? 0.85f * 32767 / peak : 0;
    Pcm pcm{sample_rate, {}};
    pcm.samples.reserve(n);
    for (float x : made) pcm.samples.push_back(std::int16_t(std::lround(x * gain)));
    return pcm;
}

}  // namespace engine
