#pragma once
// Pixels: an RGBA picture, 8 bits a channel, rows from the top.

#include <cstdint>
#include <vector>

namespace engine {

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

    const std::uint8_t* at(int x, int y) const {
        return &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
    }
};

// Each pixel repeated `factor` times across and down (factor >= 1).
Pixels upscale(const Pixels& picture, int factor);

}  // namespace engine
