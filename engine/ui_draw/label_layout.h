#pragma once
// Laying a Text label out inside its rectangle: one shaped line per "\n"-separated line, at
// the label's font size in screen pixels, placed by its alignment (upper/middle/lower,
// left/center/right on the line's advance and the font's ascent and descent). Lines are not
// wrapped. Shaped lines are kept between frames, so a label that does not change is shaped
// once (the timer reshapes as it counts).

#include "engine/text/text_layout.h"
#include "engine/ui/rect.h"
#include "engine/ui/text.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct LabelGlyph {
    const Font* font = nullptr;
    unsigned glyph = 0;
    Vec2 pen;  // the glyph origin in the label's frame, canvas units
};

struct LabelLayout {
    int pixel_size = 0;  // glyphs are drawn at this size, one pixel = 1 / pixels_per_unit units
    std::vector<LabelGlyph> glyphs;
};

class LabelShaper {
public:
    explicit LabelShaper(const Font& font) : font_(font) {}

    // Null, with the reason, when the text cannot be shaped.
    [[nodiscard]] std::optional<LabelLayout> layout(const Text& text, const Rect& rect, float pixels_per_unit,
                                                    std::string& error);
    // Forgets lines not used for `frames` calls of end_frame.
    void end_frame(int frames = 120);
    std::size_t cached_lines() const { return lines_.size(); }

private:
    const ShapedLine* line(int pixel_size, const std::string& text, std::string& error);

    struct Cached {
        ShapedLine line;
        int last_used = 0;
    };
    const Font& font_;
    std::map<std::pair<int, std::string>, Cached> lines_;
    int frame_ = 0;
};

}  // namespace engine
