#pragma once
// Needle_Rotate: the launch meter before the race. The needle swings towards full revs
// (−75°) while the accelerator button is held and back to rest when it is let go, half a
// degree a frame; read back as 0..360 (360 − d for d degrees of revs), it is in the launch
// window strictly between the two limits. The rev sound, the tire smoke, the camera shake,
// the needle colour and the window indicator follow it.

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/math/vec.h"
#include "engine/particles/particle_system.h"
#include "engine/ui/image.h"

#include <string>
#include <vector>

namespace game {

class GameManager;
class HDK_CameraShake;

class Needle_Rotate final : public engine::Component {
public:
    static constexpr std::string_view class_name = "Needle_Rotate";
    static void describe(engine::ClassBuilder<Needle_Rotate>& c);

    static constexpr float full_revs = -75;     // degrees
    static constexpr float step_per_frame = 0.5f;

    // Strictly inside: a needle on an edge is out.
    static bool in_window(float read_back, float lower, float higher) {
        return lower < read_back && read_back < higher;
    }
    // 0.75 at rest, 1.75 at full revs.
    static float rev_pitch(float read_back) { return (read_back == 0 ? 0 : 360 - read_back) / 75 + 0.75f; }

    engine::Ref<GameManager> GM;  // taken from the blackboard before the first frame tick
    float CurrentValue = 0;       // commanded angle, −75..0
    engine::Vec3 currentAngle;
    float Speed = 1;              // interpolation factor towards CurrentValue
    float Accelerate_Value = 0;   // the needle's z angle read back, 0..360
    engine::Ref<engine::AudioSource> _AS;
    int Accelerate_Lower_Limit = 230;
    int Accelerate_Higher_Limit = 260;
    engine::Ref<HDK_CameraShake> cameraFallow;
    float initialShakeValue = 0;
    std::vector<engine::Ref<engine::ParticleSystem>> smokeParticles;
    engine::Ref<engine::Image> indicator;
    std::string early_indicator, perfect_indicator, late_indicator;  // sprites
    engine::Ref<engine::Image> needle;
    std::string needleRed, needleBlue, needleGreen;

protected:
    void on_start() override;
    void on_frame() override;

private:
    void set_needle(const std::string& sprite);
    void set_indicator(const std::string& sprite);
};

}  // namespace game
