/*
 * Holds a label's string and its look as plain public fields, with no drawing or layout code of
 * its own. describe() ties the fields to names, and enum_entries() does the same for the alignment
 * values.
 */
#pragma once
// Text: a label. Headless runs keep the text, colour, size and alignment; the renderer
// draws them inside the object's rectangle.

#include "engine/core/component.h"
#include "engine/math/color.h"

#include <array>
#include <string>
#include <utility>

namespace engine {

enum class TextAlignment {
    upper_left, upper_center, upper_right,
    middle_left, middle_center, middle_right,
    lower_left, lower_center, lower_right,
};
// The unnamed parameter serves only to select this overload by its type. A new alignment needs a
// row here and a larger array size, or it has no name.
constexpr std::array<std::pair<TextAlignment, std::string_view>, 9> enum_entries(TextAlignment) {
    return {{{TextAlignment::upper_left, "upper_left"},
             {TextAlignment::upper_center, "upper_center"},
             {TextAlignment::upper_right, "upper_right"},
             {TextAlignment::middle_left, "middle_left"},
             {TextAlignment::middle_center, "middle_center"},
             {TextAlignment::middle_right, "middle_right"},
             {TextAlignment::lower_left, "lower_left"},
             {TextAlignment::lower_center, "lower_center"},
             {TextAlignment::lower_right, "lower_right"}}};
}

class Text : public Component {
public:
    static constexpr std::string_view class_name = "Text";
    // These strings are separate from the member names, so renaming a member does not change the
    // name its field is described under.
    static void describe(ClassBuilder<Text>& c) {
        c.field("text", &Text::text)
            .field("color", &Text::color)
            .field("font_size", &Text::font_size)
            .field("alignment", &Text::alignment);
    }

    std::string text;
    Color color = Color::white();
    int font_size = 24;
    TextAlignment alignment = TextAlignment::upper_left;
};

}  // namespace engine
