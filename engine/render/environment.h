#pragma once
// Environment: the scene's light and air. One sun (a directional light) with a sky/ground
// ambient, the sky's gradient from the horizon to the top, and distance fog that fades far
// things into the fog colour between `fog_start` and `fog_end` metres from the camera. The
// first live, enabled Environment counts; a scene without one gets these defaults.

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/vec.h"

namespace engine {

class Environment : public Component {
public:
    static constexpr std::string_view class_name = "Environment";
    static void describe(ClassBuilder<Environment>& c) {
        c.field("sun_direction", &Environment::sun_direction)
            .field("sun_color", &Environment::sun_color)
            .field("ambient_sky", &Environment::ambient_sky)
            .field("ambient_ground", &Environment::ambient_ground)
            .field("sky_top", &Environment::sky_top)
            .field("sky_horizon", &Environment::sky_horizon)
            .field("fog_color", &Environment::fog_color)
            .field("fog_start", &Environment::fog_start)
            .field("fog_end", &Environment::fog_end);
    }

    Vec3 sun_direction{-0.35f, 0.75f, -0.55f};  // towards the sun, world space (need not be unit)
    Color sun_color{1.0f, 0.95f, 0.85f, 1};
    Color ambient_sky{0.42f, 0.48f, 0.58f, 1};     // light from above
    Color ambient_ground{0.26f, 0.24f, 0.20f, 1};  // light bounced from below
    Color sky_top{0.22f, 0.45f, 0.82f, 1};
    Color sky_horizon{0.74f, 0.83f, 0.92f, 1};
    Color fog_color{0.74f, 0.83f, 0.92f, 1};
    float fog_start = 80;  // m
    float fog_end = 650;   // m
};

}  // namespace engine
