#pragma once
// CarGlow: a glow decal that sticks to the road under a car. Each physics step it casts a
// ray straight down from `RaycatOrigin` + `offset`; over a collider tagged "Road" it moves
// to the hit point (+ `tempOffset`) and lies flat on the surface, otherwise it stays put.

#include "engine/core/component.h"
#include "engine/math/vec.h"
#include "engine/physics/physics.h"

namespace game {

class CarGlow : public engine::Component {
public:
    static constexpr std::string_view class_name = "CarGlow";
    static void describe(engine::ClassBuilder<CarGlow>& c) {
        c.field("RaycatOrigin", &CarGlow::RaycatOrigin)
            .field("offset", &CarGlow::offset)
            .field("tempOffset", &CarGlow::tempOffset);
    }

    engine::Ref<engine::GameObject> RaycatOrigin;
    engine::Vec3 offset;      // added to the ray's origin
    engine::RaycastHit hit;   // the last cast's result
    engine::Vec3 tempOffset;  // added to the hit point

protected:
    void on_start() override;
    void on_physics() override;
};

}  // namespace game
