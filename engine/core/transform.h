#pragma once
// Transform: an object's pose relative to its parent. World values are derived on request.

#include "engine/math/quat.h"
#include "engine/math/vec.h"

#include <cstdint>

namespace engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    Vec3 local_position;
    Quat local_rotation;
    Vec3 local_scale = Vec3::one();

    Vec3 position() const;
    void set_position(Vec3 world_position);
    Quat rotation() const;
    void set_rotation(Quat world_rotation);

    // Euler angles in degrees, read back normalised into [0, 360).
    Vec3 euler_angles() const { return to_euler(rotation()); }
    void set_euler_angles(Vec3 degrees) { set_rotation(from_euler(degrees)); }
    Vec3 local_euler_angles() const { return to_euler(local_rotation); }
    void set_local_euler_angles(Vec3 degrees) { local_rotation = from_euler(degrees); }

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }

    Vec3 transform_point(Vec3 local_point) const;
    Vec3 inverse_transform_point(Vec3 world_point) const;
    Vec3 transform_direction(Vec3 local_direction) const { return rotation() * local_direction; }

    GameObject& game_object() const { return owner_; }

    // Presentation. Physics moves a body's object once per step; while a renderer draws the
    // world, such an object is drawn between its poses before and after the last step, for
    // the time since that step (so one step behind), and moves evenly at any frame rate.
    // Objects below it are carried along. Every other object, one that a script has moved
    // since the step, and every object headless, are drawn where they are. Only drawing and
    // cameras read these; scripts and physics read the pose itself.
    Vec3 drawn_local_position() const;
    Quat drawn_local_rotation() const;
    Vec3 drawn_position() const;
    Quat drawn_rotation() const;
    // Physics, right after moving the object in the step that Time::physics_steps will count
    // as `step`: its local pose before that step.
    void set_stepped_from(Vec3 local_position_before, Quat local_rotation_before, std::int64_t step);
    // Physics, when it stops moving the object (frozen): drawn where it is from now on.
    void clear_stepped() { stepped_.step = -1; }

private:
    // Between the poses of the last step: the share of the way (0 to 1) at which this object
    // is drawn. False: it is drawn where it is.
    bool drawn_between(float& share) const;
    // This object's own drawn pose in the world, if drawn_between.
    void drawn_world(float share, Vec3& position, Quat& rotation) const;
    void drawn_pose(Vec3& position, Quat& rotation) const;

    GameObject& owner_;
    struct Stepped {
        Vec3 from_position, to_position;
        Quat from_rotation, to_rotation;
        std::int64_t step = -1;
    };
    Stepped stepped_;
};

}  // namespace engine
