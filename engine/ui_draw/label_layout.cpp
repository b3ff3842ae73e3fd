/*
 * Turns a label's text into glyph positions inside its rectangle. layout() splits the text, gets
 * each line shaped through the cache in line(), then places the lines by alignment, in canvas
 * units snapped to screen pixels. end_frame() advances the frame count that line() stamps on
 * entries and drops stale ones.
 */
#include "engine/ui_draw/label_layout.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Yields at least one line, even for empty text, so layout() can read shaped.front(); a trailing
// newline adds an empty line.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

const ShapedLine* LabelShaper::line(int pixel_size, const std::string& text, std::string& error) {
    auto key = std::make_pair(pixel_size, text);
    if (auto it = lines_.find(key); it != lines_.end()) {
        it->second.last_used = frame_;
        return &it->second.line;
    }
    // A failure is not cached, so the same line is shaped again on the next request.
    auto shaped = shape_line(font_, pixel_size, text, error);
    if (!shaped) return nullptr;
    // Map nodes do not move, so the pointers layout() gathers survive later insertions.
    return &lines_.emplace(std::move(key), Cached{std::move(*shaped), frame_}).first->second.line;
}

std::optional<LabelLayout> LabelShaper::layout(const Text& text, const Rect& rect, float pixels_per_unit,
                                               std::string& error) {
    LabelLayout out;
    out.pixel_size = std::max(1, int(std::lround(float(text.font_size) * pixels_per_unit)));
    const float unit = 1 / pixels_per_unit;
    std::vector<const ShapedLine*> shaped;
    for (const std::string& l : split_lines(text.text)) {
        const ShapedLine* s = line(out.pixel_size, l, error);
        if (!s) return std::nullopt;
        shaped.push_back(s);
    }
    // The first line's metrics set the spacing of the whole block.
    const float ascent = shaped.front()->ascent * unit, descent = shaped.front()->descent * unit;
    const float line_height = ascent + descent;
    const float block = line_height * float(shaped.size());
    // Value 5 gives across 2 and down 1: middle right.
    const int index = int(text.alignment);
    const int across = index % 3, down = index / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    const float top = rect.max().y;
    float first_baseline = top - ascent;
    if (down == 1) first_baseline = top - (rect.size.y - block) * 0.5f - ascent;
    if (down == 2) first_baseline = rect.min.y + block - ascent;
    for (std::size_t i = 0; i < shaped.size(); ++i) {
        const float width = shaped[i]->width * unit;
        float left = rect.min.x;
        if (across == 1) left = rect.min.x + (rect.size.x - width) * 0.5f;
        if (across == 2) left = rect.max().x - width;
        // Whole screen pixels keep glyphs crisp on an unrotated label.
        left = std::round(left * pixels_per_unit) * unit;
        // Rounded from each line's exact position, so rounding errors do not add up down the
        // block.
        const float baseline = std::round((first_baseline - line_height * float(i)) * pixels_per_unit) * unit;
        for (const PlacedGlyph& g : shaped[i]->glyphs)
            out.glyphs.push_back({g.font, g.glyph, {left + std::round(g.x) * unit, baseline + std::round(g.y) * unit}});
    }
    return out;
}

void LabelShaper::end_frame(int frames) {
    ++frame_;
    // Sweeps on every 60th call: with frames at 120, a line last used at 10 survives the sweep at
    // 120 and goes at 180.
    if (frame_ % 60) return;
    std::erase_if(lines_, [&](const auto& entry) { return frame_ - entry.second.last_used > frames; });
}

}  // namespace engine
