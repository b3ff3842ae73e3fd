#pragma once
// Image: a sprite drawn over its object's rectangle, tinted by a colour. A filled image shows
// only a part of the sprite, from `fill_origin` on: fill amount 0 shows nothing, 1 all of it.
// An image with raycast_target on is a touch target: it catches the pointer for the buttons,
// sliders and scroll views on its object or above it, and blocks whatever lies below.

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/vec.h"

#include <array>
#include <string>
#include <utility>

namespace engine {

enum class ImageType { simple, filled };
constexpr std::array<std::pair<ImageType, std::string_view>, 2> enum_entries(ImageType) {
    return {{{ImageType::simple, "simple"}, {ImageType::filled, "filled"}}};
}

enum class FillMethod { horizontal, vertical, radial360 };
constexpr std::array<std::pair<FillMethod, std::string_view>, 3> enum_entries(FillMethod) {
    return {{{FillMethod::horizontal, "horizontal"}, {FillMethod::vertical, "vertical"},
             {FillMethod::radial360, "radial360"}}};
}

// Horizontal fills start at the left or the right (any other origin reads as left), vertical
// ones at the bottom or the top (any other reads as bottom); a radial fill starts at the
// middle of that edge and sweeps round the centre.
enum class FillOrigin { bottom, right, top, left };
constexpr std::array<std::pair<FillOrigin, std::string_view>, 4> enum_entries(FillOrigin) {
    return {{{FillOrigin::bottom, "bottom"}, {FillOrigin::right, "right"}, {FillOrigin::top, "top"},
             {FillOrigin::left, "left"}}};
}

class Image : public Component {
public:
    static constexpr std::string_view class_name = "Image";
    static void describe(ClassBuilder<Image>& c) {
        c.field("sprite", &Image::sprite)
            .field("color", &Image::color)
            .field("image_type", &Image::type)  // "type" names the class in a component entry
            .field("fill_method", &Image::fill_method)
            .field("fill_origin", &Image::fill_origin)
            .field("fill_clockwise", &Image::fill_clockwise)
            .field("fill_amount", &Image::fill_amount_)
            .field("raycast_target", &Image::raycast_target);
    }

    std::string sprite;  // a sprite name; empty draws a plain rectangle of `color`
    Color color = Color::white();
    ImageType type = ImageType::simple;
    FillMethod fill_method = FillMethod::horizontal;
    FillOrigin fill_origin = FillOrigin::left;
    bool fill_clockwise = true;  // radial fills only
    bool raycast_target = true;

    // Always 0..1: the setter clamps (NaN reads as 0), and so does the getter for a value
    // that a scene file wrote.
    float fill_amount() const;
    void set_fill_amount(float amount);

    // Whether a point of the rectangle, given as (0, 0) bottom left to (1, 1) top right,
    // shows the sprite (always, for a simple image).
    bool filled_at(Vec2 point) const;

    // The colour with its alpha multiplied by the canvas groups above.
    Color visible_color() const;

    // Sizes the object's rectangle to the sprite's pixel size (one canvas unit per pixel),
    // from the world's SpriteSizes. Logs why and returns false when it cannot.
    bool set_native_size();

private:
    float fill_amount_ = 1;
};

}  // namespace engine
