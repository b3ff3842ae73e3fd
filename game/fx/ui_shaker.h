#pragma once
// UI_Shaker: shakes a UI element about its rest position, the amplitude running down to 0 at
// `shakeStrength` × 0.5 per second (so the default 3 lasts 6 / shakeStrength seconds).

#include "engine/core/component.h"
#include "engine/math/vec.h"
#include "engine/ui/rect_transform.h"

namespace game {

class UI_Shaker : public engine::Component {
public:
    static constexpr std::string_view class_name = "UI_Shaker";
    static void describe(engine::ClassBuilder<UI_Shaker>& c);

    float shakeStrength = 0;
    float shake = 3;                // current amplitude, canvas units
    engine::Vec3 originalPosition;  // local rest position
    engine::Ref<engine::RectTransform> _thisRect;

protected:
    void on_start() override;
    void on_late_frame() override;
};

}  // namespace game
