#pragma once
// Comparing a drawn picture with a reference picture as a person would: at half size (each
// 2 x 2 block averaged), which evens out the fine grain of jittered blur taps and of a blur
// drawn at another resolution, but still shows anything two pixels across or larger.
//
//   const PictureDifference d = compare_pictures(half_size(drawn), reference);
//   EXPECT_TRUE(d.looks_alike()) << d.describe();

#include "engine/platform/pixels.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace test_support {

// Each 2 x 2 block averaged (rounded) into one pixel; an odd last row or column is dropped.
inline engine::Pixels half_size(const engine::Pixels& p) {
    engine::Pixels out;
    out.width = p.width / 2;
    out.height = p.height / 2;
    out.rgba.resize(std::size_t(out.width) * std::size_t(out.height) * 4);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 4; ++c) {
                const int sum = p.at(2 * x, 2 * y)[c] + p.at(2 * x + 1, 2 * y)[c] + p.at(2 * x, 2 * y + 1)[c] +
                                p.at(2 * x + 1, 2 * y + 1)[c];
                out.rgba[(std::size_t(y) * std::size_t(out.width) + std::size_t(x)) * 4 + std::size_t(c)] =
                    std::uint8_t((sum + 2) / 4);
            }
    return out;
}

struct PictureDifference {
    bool same_size = false;
    double mean = 0;        // mean absolute difference of a colour channel, 0..255
    double far_share = 0;   // share of pixels with a channel more than `far` apart
    int worst_block = 0;    // the largest difference of an 8 x 8 block's mean colour, 0..255
    int worst_x = 0, worst_y = 0;  // where that block starts

    static constexpr int far = 24;
    // Thresholds: the grain of a blur's jitter moves single pixels a lot but the mean and the
    // blocks hardly; a thing added, moved, lost or recoloured moves a block by far more.
    bool looks_alike() const { return same_size && mean < 1.5 && far_share < 0.005 && worst_block <= 6; }

    std::string describe() const {
        if (!same_size) return "the pictures differ in size";
        return "mean channel difference " + std::to_string(mean) + ", " + std::to_string(far_share * 100) +
               " % of pixels more than " + std::to_string(far) + " apart, an 8 x 8 block at " +
               std::to_string(worst_x) + ", " + std::to_string(worst_y) + " off by " + std::to_string(worst_block);
    }
};

inline PictureDifference compare_pictures(const engine::Pixels& a, const engine::Pixels& b) {
    PictureDifference d;
    d.same_size = a.width == b.width && a.height == b.height && a.width > 0 && a.height > 0;
    if (!d.same_size) return d;
    long long sum = 0, far_pixels = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            int worst = 0;
            for (int c = 0; c < 3; ++c) {
                const int diff = std::abs(int(a.at(x, y)[c]) - int(b.at(x, y)[c]));
                sum += diff;
                worst = std::max(worst, diff);
            }
            far_pixels += worst > PictureDifference::far ? 1 : 0;
        }
    const double pixels = double(a.width) * a.height;
    d.mean = double(sum) / (pixels * 3);
    d.far_share = double(far_pixels) / pixels;
    constexpr int block = 8;
    for (int by = 0; by + block <= a.height; by += block)
        for (int bx = 0; bx + block <= a.width; bx += block)
            for (int c = 0; c < 3; ++c) {
                int sa = 0, sb = 0;
                for (int y = by; y < by + block; ++y)
                    for (int x = bx; x < bx + block; ++x) sa += a.at(x, y)[c], sb += b.at(x, y)[c];
                const int diff = (std::abs(sa - sb) + block * block / 2) / (block * block);
                if (diff > d.worst_block) d.worst_block = diff, d.worst_x = bx, d.worst_y = by;
            }
    return d;
}

}  // namespace test_support
