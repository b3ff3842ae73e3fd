/*
 * Paints shapes into a float picture and writes it out as 8-bit rows. draw_shape picks the
 * distance function for an operation and gives fill a padded bounding box; fill turns the distance
 * at each pixel centre into coverage, and blend composites the colour from paint_at over what is
 * there. Operations must therefore come back to front.
 */
#include "engine/sprites/raster_image.h"

#include "engine/math/mathf.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

Vec2 vmax(Vec2 a, Vec2 b) { return {std::max(a.x, b.x), std::max(a.y, b.y)}; }
Vec2 vabs(Vec2 a) { return {std::fabs(a.x), std::fabs(a.y)}; }
Vec2 polar(float degrees) { return {std::cos(degrees * deg_to_rad), std::sin(degrees * deg_to_rad)}; }

// Angle measured counter-clockwise from `from`, 0..360.
float ccw_from(float from, float angle) {
    // fmod keeps the sign of its first argument, so a negative remainder is turned once more: from
    // 350 to 10 gives -340, then 20. A full turn comes out as 0, which callers have to tell apart
    // themselves.
    float d = std::fmod(angle - from, 360.0f);
    return d < 0 ? d + 360 : d;
}

}  // namespace

Color paint_at(const Paint& paint, Vec2 p) {
    if (paint.kind == Paint::Kind::solid || paint.stops.empty()) return paint.color;
    float t = 0;
    if (paint.kind == Paint::Kind::linear) {
        const Vec2 axis = paint.to - paint.from;
        const float len2 = dot(axis, axis);
        // The point's projection on the axis, 0 at `from` and 1 at `to`; an axis of no length
        // gives the first stop's colour.
        t = len2 > 0 ? dot(p - paint.from, axis) / len2 : 0;
    } else {
        t = paint.radius > 0 ? length(p - paint.from) / paint.radius : 0;
    }
    t = clamp01(t);
    const auto& s = paint.stops;
    if (t <= s.front().at) return s.front().color;
    for (std::size_t i = 1; i < s.size(); ++i)
        if (t <= s[i].at) {
            // Stops must be in ascending order. Getting here means t is past stop i - 1: with
            // stops at 0.2 and 0.6, t = 0.3 mixes in a quarter of the second colour.
            const float span = s[i].at - s[i - 1].at;
            return lerp(s[i - 1].color, s[i].color, span > 0 ? (t - s[i - 1].at) / span : 1);
        }
    return s.back().color;
}

RasterImage::RasterImage(int width, int height)
    : width_(width), height_(height), rgba_(std::size_t(width) * std::size_t(height) * 4, 0.0f) {}

RasterImage::RasterImage(int width, int height, std::vector<float> storage)
    : width_(width), height_(height), rgba_(std::move(storage)) {
    // assign() clears whatever the last picture left and allocates only when the capacity is too
    // small.
    rgba_.assign(std::size_t(width) * std::size_t(height) * 4, 0.0f);
}

void RasterImage::blend(int x, int y, const Paint& paint, float c) {
    if (c <= 0 || x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const Color col = paint_at(paint, {float(x) + 0.5f, float(y) + 0.5f});
    // The paint's colour is straight and the picture premultiplied, so colour is multiplied by
    // alpha and coverage here. White at a = 0.5 over opaque black gives 0.5 grey, with alpha 0.5 +
    // 1 * 0.5 = 1.
    const float a = clamp01(col.a) * std::min(c, 1.0f);
    float* px = &rgba_[(std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4];
    const float keep = 1 - a;
    px[0] = col.r * a + px[0] * keep;
    px[1] = col.g * a + px[1] * keep;
    px[2] = col.b * a + px[2] * keep;
    px[3] = a + px[3] * keep;
}

void RasterImage::fill(Vec2 lo, Vec2 hi, const Paint& paint, const std::function<float(Vec2)>& distance) {
    // One pixel more on each side, as coverage reaches half a pixel past the edge. A box wholly
    // outside the picture leaves x0 > x1 or y0 > y1, and nothing is painted.
    const int x0 = std::max(0, int(std::floor(lo.x)) - 1), x1 = std::min(width_ - 1, int(std::ceil(hi.x)) + 1);
    const int y0 = std::max(0, int(std::floor(lo.y)) - 1), y1 = std::min(height_ - 1, int(std::ceil(hi.y)) + 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float d = distance({float(x) + 0.5f, float(y) + 0.5f});
            blend(x, y, paint, clamp01(0.5f - d));
        }
}

Bitmap RasterImage::to_bitmap() const {
    Bitmap b{width_, height_, std::vector<std::uint8_t>(std::size_t(width_) * std::size_t(height_) * 4)};
    write_to(b.rgba.data(), std::size_t(width_) * 4);
    return b;
}

void RasterImage::write_to(std::uint8_t* to, std::size_t row_bytes) const {
    for (int y = 0; y < height_; ++y) {
        // Turns the rows over: in a picture 4 high, y = 0 goes to row 3. Bytes between the
        // picture's width and `row_bytes` are left as they are.
        std::uint8_t* row = to + std::size_t(height_ - 1 - y) * row_bytes;
        for (int x = 0; x < width_; ++x)
            for (int k = 0; k < 4; ++k) {
                const float v = rgba_[(std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4 + std::size_t(k)];
                row[std::size_t(x) * 4 + std::size_t(k)] = std::uint8_t(std::lround(clamp01(v) * 255));
            }
    }
}

float rounded_rect_distance(Vec2 p, Vec2 min, Vec2 size, float radius) {
    const Vec2 half = size * 0.5f;
    // A radius over half the shorter side is cut to it, giving round ends. The size must not be
    // negative, or clamp's bounds would cross.
    const float r = std::clamp(radius, 0.0f, std::min(half.x, half.y));
    // Folds the point into one quadrant, relative to the corner circle's centre. For a 10 x 6
    // rectangle of radius 2, the middle gives q = (-3, -1) and a distance of -1 - 2 = -3.
    const Vec2 q = vabs(p - (min + half)) - half + Vec2{r, r};
    return length(vmax(q, {0, 0})) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

float circle_distance(Vec2 p, Vec2 center, float radius) { return length(p - center) - radius; }

float arc_distance(Vec2 p, const ArcOp& arc) {
    const Vec2 d = p - arc.center;
    const float r = length(d);
    const float band = std::fabs(r - arc.radius) - arc.width * 0.5f;
    const float span = ccw_from(arc.from, arc.to);
    // Equal angles, or a turn of 360 or more, make a whole ring with no ends to cut.
    if (span <= 0 || span >= 360 || arc.to - arc.from >= 360) return band;
    const float angle = std::atan2(d.y, d.x) * rad_to_deg;
    const float along = ccw_from(arc.from, angle);
    // Distance past the nearer end line, from the angle (exact near the ends, which is where
    // it counts for anti-aliasing).
    float ends;
    if (along <= span) {
        const float to_end = std::min(along, span - along);
        // At 80 degrees in an arc from 0 to 90 with r = 10, the nearer end is 10 degrees off: -10
        // * sin(10) = -1.74. Past 90 degrees the sine would fall again, so the angle stops there
        // and the distance stays r, that to the centre.
        ends = -r * std::sin(std::min(to_end, 90.0f) * deg_to_rad);
    } else {
        const float past = std::min(along - span, 360 - along);
        ends = r * std::sin(std::min(past, 90.0f) * deg_to_rad);
    }
    // The larger distance keeps only what lies both in the ring's band and between the ends.
    return std::max(band, ends);
}

float box_distance(Vec2 p, Vec2 center, Vec2 axis, float half_length, float half_width) {
    const Vec2 d = p - center;
    // `axis` must be of unit length, or the distances along and across it are scaled.
    const Vec2 local{std::fabs(dot(d, axis)), std::fabs(d.x * -axis.y + d.y * axis.x)};
    const Vec2 q = local - Vec2{half_length, half_width};
    return length(vmax(q, {0, 0})) + std::min(std::max(q.x, q.y), 0.0f);
}

// Exact distance to the edges, sign by the even-odd rule.
float polygon_distance(Vec2 p, const std::vector<Vec2>& v) {
    // Needs at least one point. The loop below starts with j at the last one, so the outline
    // closes itself.
    float best = dot(p - v[0], p - v[0]);
    bool inside = false;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        const Vec2 e = v[j] - v[i], w = p - v[i];
        // The floor of 1e-12 keeps a repeated point, an edge of no length, from dividing by zero.
        const float t = std::clamp(dot(w, e) / std::max(dot(e, e), 1e-12f), 0.0f, 1.0f);
        const Vec2 b = w - e * t;
        best = std::min(best, dot(b, b));
        // Counts edges crossed by a ray towards +x. The strict comparison on both ends counts a
        // shared corner once and skips level edges, whose division would be by zero.
        if ((v[i].y > p.y) != (v[j].y > p.y) && p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    }
    return inside ? -std::sqrt(best) : std::sqrt(best);
}

void draw_shape(RasterImage& image, const DrawOp& op) {
    const float half_stroke = op.stroke * 0.5f;
    // A stroke is centred on the outline: at width 4, a point 3 inside has distance 3 - 2 = 1 and
    // stays unpainted. Without a stroke the shape is filled.
    const auto edge = [&](float d) { return op.stroke > 0 ? std::fabs(d) - half_stroke : d; };
    const Vec2 pad{half_stroke + 1, half_stroke + 1};
    if (const auto* r = std::get_if<RectOp>(&op.shape)) {
        image.fill(r->min - pad, r->min + r->size + pad, op.paint,
                   [&](Vec2 p) { return edge(rounded_rect_distance(p, r->min, r->size, r->radius)); });
    } else if (const auto* c = std::get_if<CircleOp>(&op.shape)) {
        const Vec2 ext{c->radius, c->radius};
        image.fill(c->center - ext - pad, c->center + ext + pad, op.paint,
                   [&](Vec2 p) { return edge(circle_distance(p, c->center, c->radius)); });
    } else if (const auto* a = std::get_if<ArcOp>(&op.shape)) {
        const float out = a->radius + a->width * 0.5f;
        image.fill(a->center - Vec2{out, out} - pad, a->center + Vec2{out, out} + pad, op.paint,
                   [&](Vec2 p) { return edge(arc_distance(p, *a)); });
    } else if (const auto* t = std::get_if<TicksOp>(&op.shape)) {
        const float span = t->count > 1 ? ccw_from(t->from, t->to) : 0;
        for (int i = 0; i < t->count; ++i) {
            // The first and last ticks lie on the two ends: 3 ticks from 0 to 180 stand at 0, 90
            // and 180 degrees. A single tick stands at `from`.
            const Vec2 axis = polar(t->from + span * float(i) / float(std::max(1, t->count - 1)));
            const Vec2 mid = t->center + axis * ((t->inner + t->outer) * 0.5f);
            const float half_length = (t->outer - t->inner) * 0.5f, half_width = t->width * 0.5f;
            // Half length plus half width is at least the half diagonal, so the square holds the
            // tick at any angle.
            const float ext = half_length + half_width;
            image.fill(mid - Vec2{ext, ext} - pad, mid + Vec2{ext, ext} + pad, op.paint,
                       [&](Vec2 p) { return edge(box_distance(p, mid, axis, half_length, half_width)); });
        }
    } else if (const auto* poly = std::get_if<PolygonOp>(&op.shape)) {
        Vec2 lo = poly->points[0], hi = poly->points[0];
        for (Vec2 q : poly->points) {
            lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
            hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
        }
        image.fill(lo - pad, hi + pad, op.paint, [&](Vec2 p) { return edge(polygon_distance(p, poly->points)); });
    }
}

}  // namespace engine
