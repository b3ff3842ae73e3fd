/*
 * Follows a target by writing the Vehicle's input fields on each physics step. drive() first
 * settles the target and the point to aim at, then measures how that point lies to the car, and
 * from this sets throttle, brake, steering and hand-brake. Timers kept between steps decide when
 * to brake for a waypoint, back up or give up; the two routines then move the car bodily.
 */
#include "vehicle/ai/follow_driver.h"

#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/math/quat.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "vehicle/chassis/driving_assist.h"
#include "vehicle/chassis/vehicle.h"

#include <cmath>

namespace vehicle {

using engine::Vec3;

void FollowDriver::describe(engine::ClassBuilder<FollowDriver>& c) {
    c.field("target", &FollowDriver::target);
    describe_common(c);
}

namespace {
// Zero counts as positive, so the result is never 0 and reversing while not close always steers at
// full lock.
float sign(float x) { return x >= 0 ? 1.0f : -1.0f; }

engine::GameObject& root_of(engine::GameObject& o) {
    engine::GameObject* r = &o;
    while (r->parent()) r = r->parent();
    return *r;
}
}  // namespace

void FollowDriver::on_activate() {
    tr = &transform();
    rb = get_component<engine::Rigidbody>();
    vp = get_component<Vehicle>();
    va = get_component<DrivingAssist>();
    // Kept apart because drive() overwrites speed at each waypoint; the factors apply to this
    // value and so do not compound.
    initialSpeed = speed;
    InitializeTarget();
}

void FollowDriver::InitializeTarget() {
    engine::GameObject* t = current_target();
    if (!t) return;
    // The target may be a part deep inside a car, so the body is looked up on the topmost parent.
    targetBody = root_of(*t).get_component<engine::Rigidbody>();
    targetWaypoint = t->get_component<Waypoint>();
    if (targetWaypoint) prevSpeed = targetWaypoint->speed;
}

void FollowDriver::on_physics() {
    const float dt = engine::Time::fixed_step;
    if (current_target() && vp) drive(dt);

    const bool rolled = va && va->rolled_over();
    rolledOverTime = rolled ? rolledOverTime + dt : 0;
    // The time must be unbroken, since one upright step sets it back to 0. A negative
    // rollResetTime turns righting off.
    if (rolledOverTime > rollResetTime && rollResetTime >= 0) start_routine("ResetRotation");
}

void FollowDriver::drive(float dt) {
    engine::GameObject* t = current_target();
    if (t != targetPrev.get()) InitializeTarget();
    targetPrev = t;

    const Vec3 p = tr->position();
    const Vec3 target_pos = t->transform().position();
    Waypoint* waypoint = t->get_component<Waypoint>();
    targetIsWaypoint = waypoint != nullptr;

    engine::RaycastHit hit;
    targetVisible = !engine::physics(world()).linecast(p, target_pos, hit, viewBlockMask);

    // A hidden target that is no waypoint leaves targetPoint as it was, so the car heads for where
    // it last saw the target.
    if (targetVisible || targetIsWaypoint) {
        // Adding the velocity aims one second ahead: a target moving at 10 is met 10 units further
        // on.
        targetPoint = targetBody ? target_pos + targetBody->velocity() : target_pos;
        if (targetIsWaypoint) {
            // Both sides are squared, which saves the root. A waypoint without a next one stays
            // the target.
            if (engine::length_squared(p - target_pos) <= waypoint->radius * waypoint->radius && waypoint->next_point) {
                Waypoint* next = waypoint->next_point.get();
                set_current_target(&next->game_object());
                targetWaypoint = next;
                prevSpeed = speed;
                speed = engine::clamp01(next->speed * initialSpeed);
                // Going from throttle 1 to 0.5 gives 2 seconds of braking, starting near 2 * 0.2 =
                // 0.4 and fading to 0. A ratio of 1 or less means no slowing down, hence no
                // braking.
                brakeTime = speed > 0 ? prevSpeed / speed : 0;
                if (brakeTime <= 1) brakeTime = 0;
            }
        } else {
            speed = initialSpeed;
        }
    } else {
        speed = initialSpeed;
    }

    brakeTime = std::max(0.0f, brakeTime - dt);
    const float dist2 = engine::length_squared(p - target_pos);
    close = dist2 <= followDistance * followDistance && !targetIsWaypoint;

    dirToTarget = engine::normalized(targetPoint - p);
    // 1 is dead ahead, 0 abeam and -1 behind; steerDot is likewise positive to the right.
    lookDot = engine::dot(vp->forward_dir(), dirToTarget);
    steerDot = engine::dot(vp->right_dir(), dirToTarget);

    const float forward_speed = vp->forward_speed();
    const float car_speed = vp->speed();
    const bool grounded = vp->grounded_wheels() > 0;

    stoppedTime = (std::abs(forward_speed) < 1 && !close && grounded) ? stoppedTime + dt : 0;

    // Backing up starts when the car is stuck, nearly halted with the target behind, or at up to
    // 20 with the target more than about 143 degrees off the nose.
    if (reverseTime == 0 &&
        (stoppedTime > stopTimeReverse || (car_speed < 1 && lookDot < 0) || (car_speed <= 20 && lookDot < -0.8f))) {
        reverseTime = reverseAttemptTime;
        ++reverseAttempts;
    }
    // With a count of 1 the second attempt triggers the reset; a negative count turns it off.
    if (reverseAttempts > resetReverseCount && resetReverseCount >= 0) start_routine("ReverseReset");
    reverseTime = std::max(0.0f, reverseTime - dt);

    vp->accel_input = (!close && (lookDot > 0 || forward_speed < 5) && reverseTime == 0 && grounded) ? speed : 0;

    // Full brake while reverseTime runs is also what makes a Vehicle with brake_is_reverse back
    // up. In a turn, lookDot 0.2 above speed 10 brakes by 0.3.
    if (reverseTime != 0 || brakeTime != 0 || (close && forward_speed > 0.1f))
        vp->brake_input = brakeTime > 0 ? brakeTime * 0.2f : 1;
    else if (lookDot > 0 && lookDot < 0.5f && forward_speed > 10)
        vp->brake_input = 0.5f - lookDot;
    else
        vp->brake_input = 0;

    // Steering is mirrored while backing, so that the nose swings toward the target. Forwards,
    // squaring within about 4.5 units softens it: 0.5 becomes 0.25.
    if (reverseTime != 0)
        vp->steer_input = close ? 0 : -sign(steerDot);
    else
        vp->steer_input = sign(steerDot) * std::abs(std::pow(steerDot, dist2 > 20 ? 1.0f : 2.0f));

    vp->ebrake_input = ((close && forward_speed <= 0.1f) || (lookDot <= 0 && car_speed > 20)) ? 1 : 0;
}

engine::Routine FollowDriver::ReverseReset() {
    reverseAttempts = 0;
    reverseTime = 0;
    co_await engine::next_physics_step();
    Vec3 facing = Vec3::forward();
    // On a route the car is set down facing the next waypoint; otherwise it faces the world's
    // forward.
    if (targetIsWaypoint && targetWaypoint && targetWaypoint->next_point)
        facing = engine::normalized(targetWaypoint->next_point->transform().position() - targetPoint);
    const engine::Quat rotation = engine::look_rotation(facing, world_up);
    if (rb) {
        rb->move_to(targetPoint, rotation);
        rb->set_velocity({});
        rb->set_angular_velocity({});
    } else {
        tr->set_position(targetPoint);
        tr->set_rotation(rotation);
    }
}

engine::Routine FollowDriver::ResetRotation() {
    co_await engine::next_physics_step();
    // Only the heading is kept, which drops pitch and roll. The lift by world_up gives room to
    // turn over, and the zeroed velocities stop the tumbling.
    const float heading = tr->euler_angles().y;
    const engine::Quat upright = engine::from_euler({0, heading, 0});
    const Vec3 raised = tr->position() + world_up;
    if (rb) {
        rb->move_to(raised, upright);
        rb->set_velocity({});
        rb->set_angular_velocity({});
    } else {
        tr->set_position(raised);
        tr->set_rotation(upright);
    }
}

}  // namespace vehicle
