#pragma once
// Text: a label. Headless runs keep the text and colour; the renderer draws them.

#include "engine/core/component.h"
#include "engine/math/color.h"

#include <string>

namespace engine {

class Text : public Component {
public:
    static constexpr std::string_view class_name = "Text";
    static void describe(ClassBuilder<Text>& c) {
        c.field("text", &Text::text).field("color", &Text::color).field("font_size", &Text::font_size);
    }

    std::string text;
    Color color = Color::white();
    int font_size = 24;
};

}  // namespace engine
