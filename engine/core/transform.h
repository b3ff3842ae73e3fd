#pragma once
// Transform: an object's pose relative to its parent. World values are derived on request.

#include "engine/math/quat.h"
#include "engine/math/vec.h"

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

private:
    GameObject& owner_;
};

}  // namespace engine
