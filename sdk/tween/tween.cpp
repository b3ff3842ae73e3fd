/*
 * Runs a linear move as a component on the moved object, which removes itself on arrival, on
 * cancel() or when a newer move replaces it.
 */
#include "sdk/tween/tween.h"

#include "engine/core/world.h"

namespace sdk {

Tween::Tween(LocalMove& move) : move_(&move) {}

bool Tween::running() const { return move_ && !move_->done; }

void Tween::cancel() {
    if (running()) move_->finish();
}

Tween move_local(engine::GameObject& object, engine::Vec3 target, float seconds) {
    for (LocalMove* old : object.get_components<LocalMove>()) old->finish();
    LocalMove& move = object.add_component<LocalMove>();
    // Read after the old move has stopped, so a replacement carries on from wherever that one got
    // to.
    move.from = object.transform().local_position;
    move.to = target;
    move.seconds = seconds;
    if (seconds <= 0) {
        object.transform().local_position = target;
        move.finish();
    }
    return Tween(move);
}

void LocalMove::finish() {
    if (done) return;
    // Set before the destroy, so a repeated finish() or a later on_frame() does nothing.
    done = true;
    world().destroy(*this);
}

void LocalMove::on_frame() {
    if (done) return;
    elapsed += world().time().frame_delta;
    const bool arrived = elapsed >= seconds;
    transform().local_position = arrived ? to : engine::lerp(from, to, elapsed / seconds);
    if (arrived) finish();
}

}  // namespace sdk
