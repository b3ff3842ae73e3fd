/*
 * Enlarges a picture by whole-number pixel repetition, without blending.
 */
#include "engine/platform/pixels.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

Pixels upscale(const Pixels& picture, int factor) {
    if (factor < 1) throw std::invalid_argument("upscale: factor must be at least 1");
    Pixels out{picture.width * factor, picture.height * factor, {}};
    out.rgba.resize(std::size_t(out.width) * std::size_t(out.height) * 4);
    const std::size_t out_row = std::size_t(out.width) * 4;
    // Each source row is widened once, then copied down factor - 1 times. At factor 3, a 2 x 1
    // picture becomes 6 x 3: its second pixel fills columns 3 to 5 of row 0, and rows 1 and 2 copy
    // it.
    for (int y = 0; y < picture.height; ++y) {
        std::uint8_t* row = &out.rgba[std::size_t(y) * std::size_t(factor) * out_row];
        for (int x = 0; x < picture.width; ++x)
            for (int i = 0; i < factor; ++i)
                std::copy_n(picture.at(x, y), 4, row + (std::size_t(x) * std::size_t(factor) + std::size_t(i)) * 4);
        for (int i = 1; i < factor; ++i) std::copy_n(row, out_row, row + std::size_t(i) * out_row);
    }
    return out;
}

}  // namespace engine
