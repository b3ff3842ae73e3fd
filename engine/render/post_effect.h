#pragma once
// PostEffect: a full-screen effect on a camera's object, applied after the 3D pass. Classes
// of higher layers (the image effects) derive from it and say what they ask for; an amount of
// 0 costs nothing.

#include "engine/core/component.h"

namespace engine {

enum class PostEffectKind {
    motion_blur,  // amount 0..1: the share of the previous frames kept in this one
    radial_blur,  // amount 0 and up: how far pixels smear towards the centre (0.1 is strong)
};

struct PostEffectRequest {
    PostEffectKind kind = PostEffectKind::motion_blur;
    float amount = 0;
};

class PostEffect : public Component {
public:
    [[nodiscard]] virtual PostEffectRequest post_effect() const = 0;
};

}  // namespace engine
