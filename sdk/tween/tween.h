#pragma once
// Tweens of the tweening library: move an object to a local position over a time, linearly,
// on the scaled clock. The move runs as a component on the object: it pauses while the
// object is inactive and goes with it when the object is destroyed.
//
//   sdk::Tween t = sdk::move_local(showroom, target, 0.25f);
//   ...
//   t.cancel();  // stays where it got to

#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace sdk {

class LocalMove;

// A handle to a running tween; copies share it.
class Tween {
public:
    Tween() = default;
    // Whether the tween is still moving its object.
    bool running() const;
    // Stops the tween where it is. Nothing happens when it has already ended.
    void cancel();

private:
    friend Tween move_local(engine::GameObject&, engine::Vec3, float);
    explicit Tween(LocalMove& move);
    engine::Ref<LocalMove> move_;
};

// Moves `object`'s local position from where it is now to `target` over `seconds` scaled
// seconds; it is exactly `target` in the frame in which the time is up (at once when
// `seconds` <= 0). A move started on an object replaces the one it had.
Tween move_local(engine::GameObject& object, engine::Vec3 target, float seconds);

// The component that carries a move; made only by move_local.
class LocalMove : public engine::Component {
public:
    static constexpr std::string_view class_name = "LocalMove";
    static void describe(engine::ClassBuilder<LocalMove>& c) {
        c.field("from", &LocalMove::from).field("to", &LocalMove::to).field("seconds", &LocalMove::seconds);
    }

    engine::Vec3 from, to;
    float seconds = 0;
    float elapsed = 0;
    bool done = false;

    void finish();

protected:
    void on_frame() override;
};

}  // namespace sdk
