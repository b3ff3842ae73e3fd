/*
 * Each late frame puts the element at a random offset of at most `shake` from its rest position,
 * then shrinks `shake`. No flag marks the end, so raising `shake` above 0 starts the shaking
 * again.
 */
#include "game/fx/ui_shaker.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/math/mathf.h"
#include "engine/math/random.h"

namespace game {

void UI_Shaker::describe(engine::ClassBuilder<UI_Shaker>& c) {
    c.field("shakeStrength", &UI_Shaker::shakeStrength)
        .field("shake", &UI_Shaker::shake)
        .field("originalPosition", &UI_Shaker::originalPosition);
}

void UI_Shaker::on_start() {
    _thisRect = get_component<engine::RectTransform>();
    if (!_thisRect) engine::log::error("UI_Shaker on '{}': no RectTransform on its object", engine::path_of(game_object()));
}

void UI_Shaker::on_late_frame() {
    if (!_thisRect) return;
    engine::Vec3& position = _thisRect->transform().local_position;
    // Offsets start from the rest position, not the current one, so they never accumulate.
    position = originalPosition + engine::default_random().inside_unit_sphere() * shake;
    shake = engine::move_towards(shake, 0, world().time().frame_delta * shakeStrength * 0.5f);
    // Removes the last random offset in the same frame the amplitude runs out.
    if (shake == 0) position = originalPosition;
}

}  // namespace game
