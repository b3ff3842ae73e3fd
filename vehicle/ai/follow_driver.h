#pragma once
// FollowDriver: sets a car's throttle, brake, steering and hand-brake every physics tick so
// that it drives toward a target: it slows into turns and near the target, reverses out when
// stuck, is put back on the track after too many attempts and righted when it lies on its roof.
// The target is this driver's own `target` unless a subclass shares one (override target()).

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/math/vec.h"
#include "vehicle/ai/waypoint.h"

namespace engine {
class Rigidbody;
}

namespace vehicle {

class Vehicle;
class DrivingAssist;

class FollowDriver : public engine::Component {
public:
    static constexpr std::string_view class_name = "FollowDriver";
    static void describe(engine::ClassBuilder<FollowDriver>& c);
    // The fields every follow driver shows to scenes (subclasses call this from their describe).
    template <class T>
    static void describe_common(engine::ClassBuilder<T>& c);

    // Re-reads the target: its root's rigid body and its waypoint marker.
    void InitializeTarget();
    engine::Routine ReverseReset();
    engine::Routine ResetRotation();

    // Scene fields.
    engine::Ref<engine::GameObject> target;  // this driver's own target
    float followDistance = 0;
    float speed = 1;
    std::uint32_t viewBlockMask = 0;
    float stopTimeReverse = 1;
    float reverseAttemptTime = 1;
    int resetReverseCount = 1;
    float rollResetTime = 3;

    // Working state, public for diagnostics and tests.
    engine::Transform* tr = nullptr;
    engine::Rigidbody* rb = nullptr;
    Vehicle* vp = nullptr;
    DrivingAssist* va = nullptr;
    engine::Ref<engine::GameObject> targetPrev;
    engine::Ref<engine::Rigidbody> targetBody;
    engine::Vec3 targetPoint;
    bool targetVisible = false;
    bool targetIsWaypoint = false;
    engine::Ref<Waypoint> targetWaypoint;
    bool close = false;
    float initialSpeed = 1;
    float prevSpeed = 1;
    float brakeTime = 0;
    engine::Vec3 dirToTarget;
    float lookDot = 0;
    float steerDot = 0;
    float stoppedTime = 0;
    float reverseTime = 0;
    int reverseAttempts = 0;
    float rolledOverTime = 0;

protected:
    virtual engine::GameObject* current_target() const { return target.get(); }
    virtual void set_current_target(engine::GameObject* next) { target = next; }

    void on_activate() override;
    void on_physics() override;

private:
    void drive(float dt);
};

template <class T>
void FollowDriver::describe_common(engine::ClassBuilder<T>& c) {
    c.field("followDistance", &T::followDistance)
        .field("speed", &T::speed)
        .field("viewBlockMask", &T::viewBlockMask)
        .field("stopTimeReverse", &T::stopTimeReverse)
        .field("reverseAttemptTime", &T::reverseAttemptTime)
        .field("resetReverseCount", &T::resetReverseCount)
        .field("rollResetTime", &T::rollResetTime)
        .method("InitializeTarget", &T::InitializeTarget)
        .routine("ReverseReset", &T::ReverseReset)
        .routine("ResetRotation", &T::ResetRotation);
}

}  // namespace vehicle
