#include "engine/math/noise.h"

#include "engine/math/mathf.h"

#include <array>
#include <cmath>

namespace engine {
namespace {

// Ken Perlin's reference permutation of 0..255; a fixed table keeps the noise the same
// on every machine and in every run.
constexpr std::array<unsigned char, 256> permutation = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103,
    30,  69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,
    197, 62,  94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174,
    20,  125, 136, 171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231,
    83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143,
    54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196,
    135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124,
    123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,
    182, 189, 28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101,
    155, 167, 43,  172, 9,   129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185,
    112, 104, 218, 246, 97,  228, 251, 34,  242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,
    51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,  181, 199, 106, 157, 184, 84,  204, 176,
    115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114, 67,  29,  24,  72,  243,
    141, 128, 195, 78,  66,  215, 61,  156, 180};

int hash(int xi, int yi) { return permutation[(permutation[xi & 255] + yi) & 255]; }

// One of eight unit-ish gradients (the four diagonals and the four axes), dotted with (x, y).
double gradient(int h, double x, double y) {
    switch (h & 7) {
        case 0: return x + y;
        case 1: return -x + y;
        case 2: return x - y;
        case 3: return -x - y;
        case 4: return x;
        case 5: return -x;
        case 6: return y;
        default: return -y;
    }
}

// 6t^5 - 15t^4 + 10t^3: flat first and second derivatives at the cell edges, so the noise
// has no visible creases.
double fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

double mix(double a, double b, double t) { return a + (b - a) * t; }

// The lattice cell (wrapped to 0..255, where the noise repeats) and the offset inside it.
// In double, so huge coordinates neither overflow an int nor lose the offset to rounding.
void split(float v, int& cell, double& offset) {
    const double c = std::floor(static_cast<double>(v));
    offset = static_cast<double>(v) - c;
    cell = static_cast<int>(c - 256.0 * std::floor(c / 256.0));
}

}  // namespace

float perlin_noise(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    int xi = 0, yi = 0;
    double xf = 0, yf = 0;
    split(x, xi, xf);
    split(y, yi, yf);
    const double u = fade(xf), v = fade(yf);
    const double bottom = mix(gradient(hash(xi, yi), xf, yf),
                              gradient(hash(xi + 1, yi), xf - 1.0, yf), u);
    const double top = mix(gradient(hash(xi, yi + 1), xf, yf - 1.0),
                           gradient(hash(xi + 1, yi + 1), xf - 1.0, yf - 1.0), u);
    // The raw noise reaches about ±1; the clamp keeps rounding from leaving [0, 1].
    return clamp01(static_cast<float>(0.5 + 0.5 * mix(bottom, top, v)));
}

}  // namespace engine
