/*
 * Moves a commanded angle each frame, writes it to the transform and reads the angle back; the
 * read-back value then drives the sound, smoke, shake and sprites. The launch result goes out
 * through GameManager's Perfect_Prompt and the director's Perfect_Accelerate, both rewritten as
 * the needle moves. Sprites are chosen first and the indicator is shown or hidden last, since an
 * empty sprite means hidden. Start-up must capture the camera's shake before the first frame
 * changes it.
 */
#include "game/race/needle_rotate.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/math/mathf.h"
#include "game/race/game_manager.h"
#include "game/cameras/hdk_camera_shake.h"

#include <algorithm>

namespace game {

void Needle_Rotate::describe(engine::ClassBuilder<Needle_Rotate>& c) {
    c.field("CurrentValue", &Needle_Rotate::CurrentValue)
        .field("currentAngle", &Needle_Rotate::currentAngle)
        .field("Speed", &Needle_Rotate::Speed)
        .field("Accelerate_Value", &Needle_Rotate::Accelerate_Value)
        .field("_AS", &Needle_Rotate::_AS)
        .field("Accelerate_Lower_Limit", &Needle_Rotate::Accelerate_Lower_Limit)
        .field("Accelerate_Higher_Limit", &Needle_Rotate::Accelerate_Higher_Limit)
        .field("initialShakeValue", &Needle_Rotate::initialShakeValue)
        .field("indicator", &Needle_Rotate::indicator)
        .field("early_indicator", &Needle_Rotate::early_indicator)
        .field("perfect_indicator", &Needle_Rotate::perfect_indicator)
        .field("late_indicator", &Needle_Rotate::late_indicator)
        .field("needle", &Needle_Rotate::needle)
        .field("needleRed", &Needle_Rotate::needleRed)
        .field("needleBlue", &Needle_Rotate::needleBlue)
        .field("needleGreen", &Needle_Rotate::needleGreen);
}

void Needle_Rotate::on_start() {
    GM = GameManager::GM;
    if (!GM)
        engine::log::error("Needle_Rotate on '{}': no race director (GameManager.GM)", engine::path_of(game_object()));
    if (_AS)
        _AS->play();
    else
        report_missing(*this, "_AS");
    if (!indicator) report_missing(*this, "indicator");
    if (!needle) report_missing(*this, "needle");
    currentAngle = transform().euler_angles();
    // The shake found here is the base that on_frame scales; on_frame overwrites the camera's
    // value, so the base can't be read from it later.
    if (GM && GM->MainCamera) cameraFallow = GM->MainCamera->get_component<HDK_CameraShake>();
    if (cameraFallow)
        initialShakeValue = cameraFallow->shake;
    else
        engine::log::error("Needle_Rotate on '{}': the race director's MainCamera has no HDK_CameraShake",
                           engine::path_of(game_object()));
    // The smoke is every particle system of the director's tire-smoke object.
    if (GM && GM->tireSmoke)
        for (auto* smoke : GM->tireSmoke->get_components_in_children<engine::ParticleSystem>(true))
            smokeParticles.emplace_back(smoke);
}

void Needle_Rotate::set_needle(const std::string& sprite) {
    if (needle) needle->sprite = sprite;
}

void Needle_Rotate::set_indicator(const std::string& sprite) {
    if (indicator) indicator->sprite = sprite;
}

void Needle_Rotate::on_frame() {
    const bool held = GM && GM->Accelerate_Pressed;
    // Holding counts down to −75 and releasing counts up to 0, so a full swing takes 150 frames
    // (75 / 0.5) at any frame rate.
    CurrentValue = held ? std::max(CurrentValue - step_per_frame, full_revs)
                        : std::min(CurrentValue + step_per_frame, 0.0f);

    const float dt = world().time().frame_delta;
    // The x and y tilt fades by frame time, while z uses Speed as the factor: at 1 it lands on
    // CurrentValue in the same frame.
    currentAngle.x = engine::lerp_angle(currentAngle.x, 0, dt);
    currentAngle.y = engine::lerp_angle(currentAngle.y, 0, dt);
    currentAngle.z = engine::lerp_angle(currentAngle.z, CurrentValue, Speed);
    transform().set_euler_angles(currentAngle);
    // A negative angle comes back as its positive equivalent: −75 reads as 285, and rest reads as
    // 0. Once off rest, more revs therefore mean a smaller value.
    Accelerate_Value = transform().euler_angles().z;

    if (_AS) _AS->pitch = rev_pitch(Accelerate_Value);

    const float lower = float(Accelerate_Lower_Limit), higher = float(Accelerate_Higher_Limit);
    const bool perfect = in_window(Accelerate_Value, lower, higher);
    if (perfect) {
        set_needle(needleGreen);
        set_indicator(perfect_indicator);
    }
    GameManager::Perfect_Prompt = perfect;
    if (GM) GM->Perfect_Accelerate = perfect;

    if (Accelerate_Value > 0) {
        for (const auto& smoke : smokeParticles)
            if (smoke) smoke->play();
        if (cameraFallow) cameraFallow->shake = initialShakeValue * (Accelerate_Value / 40);
        // With limits 230 and 260, 220 is late, 265 is early and 270 clears the indicator. A value
        // exactly on a limit matches no branch and keeps the previous sprites.
        if (Accelerate_Value < lower) {
            set_needle(needleRed);
            set_indicator(late_indicator);
        } else if (higher < Accelerate_Value && Accelerate_Value < higher + 10) {
            set_needle(needleBlue);
            set_indicator(early_indicator);
        } else if (Accelerate_Value >= higher + 10) {
            set_indicator({});
        }
    } else {
        for (const auto& smoke : smokeParticles)
            if (smoke) smoke->stop();
    }

    if (indicator) indicator->game_object().set_active(!indicator->sprite.empty());
}

}  // namespace game
