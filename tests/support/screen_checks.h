#pragma once
// What the window tests check in their screenshots: where a UI object lies in a picture, and
// counts of pixels, colours and changes inside an area.

#include "engine/core/world.h"
#include "engine/platform/pixels.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {

using engine::Pixels;

// A screen rectangle in picture pixels (top row first).
struct Area {
    int x0, y0, x1, y1;
};

// Where an object of the UI lies in a picture of the whole screen.
inline Area area_of(const engine::World& world, const std::string& path) {
    const engine::GameObject* o = world.find(path);
    if (!o) {
        ADD_FAILURE() << "no object " << path;
        return {0, 0, 0, 0};
    }
    const auto* rect = o->get_component<engine::RectTransform>();
    const auto* canvas = rect ? rect->canvas() : nullptr;
    if (!canvas) {
        ADD_FAILURE() << path << " is not laid out on a canvas";
        return {0, 0, 0, 0};
    }
    const engine::Rect r = rect->canvas_bounds();
    const float k = canvas->scale_factor();
    const int h = world.screen().height;
    return {int(r.min.x * k), h - int((r.min.y + r.size.y) * k), int((r.min.x + r.size.x) * k), h - int(r.min.y * k)};
}

struct Rgb {
    int r, g, b;
};
inline Rgb at(const Pixels& p, int x, int y) {
    const std::uint8_t* px = p.at(x, y);
    return {px[0], px[1], px[2]};
}

template <class F>
int count(const Pixels& p, Area a, F&& f) {
    int n = 0;
    for (int y = std::max(0, a.y0); y < std::min(p.height, a.y1); ++y)
        for (int x = std::max(0, a.x0); x < std::min(p.width, a.x1); ++x) n += f(at(p, x, y)) ? 1 : 0;
    return n;
}

inline bool green(Rgb c) { return c.g > 140 && c.g > c.r + 60 && c.g > c.b + 60; }

// The share of pixels of an area that differ clearly between two pictures.
inline double changed(const Pixels& a, const Pixels& b, Area area) {
    int total = 0, n = 0;
    for (int y = std::max(0, area.y0); y < std::min(a.height, area.y1); ++y)
        for (int x = std::max(0, area.x0); x < std::min(a.width, area.x1); ++x) {
            const Rgb p = at(a, x, y), q = at(b, x, y);
            ++total;
            n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 90 ? 1 : 0;
        }
    return total ? double(n) / total : 0;
}

// How many distinct colours (in steps of 16) an area has: a flat clear colour has one.
inline int colours(const Pixels& p, Area a) {
    std::vector<bool> seen(4096);
    int n = 0;
    for (int y = std::max(0, a.y0); y < std::min(p.height, a.y1); y += 2)
        for (int x = std::max(0, a.x0); x < std::min(p.width, a.x1); x += 2) {
            const Rgb c = at(p, x, y);
            const int key = (c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4);
            if (!seen[std::size_t(key)]) ++n, seen[std::size_t(key)] = true;
        }
    return n;
}

inline std::string read_text(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace test_support
