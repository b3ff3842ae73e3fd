#pragma once
// Full-screen image effects of a camera. The scripts set their amounts; the renderer reads
// them after the 3D pass (through engine::PostEffect). Headless runs keep the values only.

#include "engine/render/post_effect.h"

namespace sdk {

// Blends each frame with the frames before it.
class MotionBlur : public engine::PostEffect {
public:
    static constexpr std::string_view class_name = "MotionBlur";
    static void describe(engine::ClassBuilder<MotionBlur>& c) { c.field("amount", &MotionBlur::amount); }

    float amount = 0;  // 0 (none) .. 1 (the previous frame only)

    engine::PostEffectRequest post_effect() const override { return {engine::PostEffectKind::motion_blur, amount}; }
};

// Smears the picture outward from a centre.
class RadialBlur : public engine::PostEffect {
public:
    static constexpr std::string_view class_name = "RadialBlur";
    static void describe(engine::ClassBuilder<RadialBlur>& c) { c.field("intensity", &RadialBlur::intensity); }

    float intensity = 0;  // 0 (none) and up; about 0.1 is a strong boost effect

    engine::PostEffectRequest post_effect() const override { return {engine::PostEffectKind::radial_blur, intensity}; }
};

}  // namespace sdk
