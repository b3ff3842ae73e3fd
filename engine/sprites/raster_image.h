#pragma once
// RasterImage: a picture being painted, premultiplied RGBA in floats, with coverage-based
// compositing (source over). Coordinates are pixels from the bottom-left corner, y up; the
// pixel (i, j) from the bottom covers [i, i+1] x [j, j+1] and is sampled at its centre.
//
// Shapes are anti-aliased by their signed distance: a pixel's coverage is
// clamp(0.5 - distance, 0, 1), distance in pixels, negative inside.

#include "engine/math/color.h"
#include "engine/math/vec.h"
#include "engine/sprites/sprite_def.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

// An 8-bit RGBA picture, rows from the top, premultiplied alpha.
struct Bitmap {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    const std::uint8_t* at(int x, int row) const { return &rgba[(std::size_t(row) * std::size_t(width) + std::size_t(x)) * 4]; }
};

// The paint's straight colour at a point.
Color paint_at(const Paint& paint, Vec2 p);

class RasterImage {
public:
    RasterImage(int width, int height);
    // The same painting in `storage` (cleared; its memory reused): take it back with release().
    RasterImage(int width, int height, std::vector<float> storage);
    int width() const { return width_; }
    int height() const { return height_; }

    // Composites `paint` at coverage `c` (0..1) over pixel (x, y-from-bottom).
    void blend(int x, int y, const Paint& paint, float c);
    // Paints the pixels of [lo, hi] (bounds, clipped to the picture) whose signed distance
    // is given by `distance`.
    void fill(Vec2 lo, Vec2 hi, const Paint& paint, const std::function<float(Vec2)>& distance);

    Bitmap to_bitmap() const;
    // The same pixels into `to`: rows from the top, `row_bytes` apart.
    void write_to(std::uint8_t* to, std::size_t row_bytes) const;
    // The storage, for the next picture.
    std::vector<float> release() { return std::move(rgba_); }

private:
    int width_, height_;
    std::vector<float> rgba_;  // rows from the bottom
};

// Signed distances, pixels, negative inside.
float rounded_rect_distance(Vec2 p, Vec2 min, Vec2 size, float radius);
float circle_distance(Vec2 p, Vec2 center, float radius);
float arc_distance(Vec2 p, const ArcOp& arc);
float box_distance(Vec2 p, Vec2 center, Vec2 axis, float half_length, float half_width);
float polygon_distance(Vec2 p, const std::vector<Vec2>& points);

// Paints one shape operation (not text).
void draw_shape(RasterImage& image, const DrawOp& op);

}  // namespace engine
