#pragma once
// Colliders: shapes on an object. A collider on an object with a Rigidbody, or below one,
// is a part of that body and moves with it; one without is static. A trigger collider
// reports entries and blocks nothing. The collider's layer is its object's layer.
//
// Shapes are built at the next physics step or query; size, centre and the trigger switch
// may change later and are rebuilt, mesh data is read once.

#include "engine/core/component.h"
#include "engine/math/vec.h"

#include <vector>

namespace engine {

class Rigidbody;
struct PhysicsWorld;

class Collider : public Component {
public:
    ~Collider() override;

    bool is_trigger = false;
    Vec3 center;  // local offset of the shape

    // The body this collider is a part of, or null for a static collider.
    Rigidbody* attached_rigidbody() const;

    struct Shape;  // the physics system's side; null while not simulated
    Shape* shape() const { return shape_; }

protected:
    void on_activate() override;
    void on_deactivate() override;

private:
    friend struct PhysicsWorld;
    Shape* shape_ = nullptr;
    PhysicsWorld* physics_ = nullptr;
};

class BoxCollider final : public Collider {
public:
    static constexpr std::string_view class_name = "BoxCollider";
    static void describe(ClassBuilder<BoxCollider>& c);
    Vec3 size = Vec3::one();  // full extents, local
};

// A rectangle in the object's local x–z plane, facing up (roads, ground). It is solid
// for 1 m below its surface, so fast bodies do not pass through it.
class PlaneCollider final : public Collider {
public:
    static constexpr std::string_view class_name = "PlaneCollider";
    static void describe(ClassBuilder<PlaneCollider>& c);
    static constexpr float depth = 1;
    Vec2 size = {10, 10};  // x and z extents
};

// Triangles in local space (three vertex indices a triangle); static colliders only.
class MeshCollider final : public Collider {
public:
    static constexpr std::string_view class_name = "MeshCollider";
    static void describe(ClassBuilder<MeshCollider>& c);
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
};

// What a contact-entered callback is told.
struct Contact {
    Collider* other = nullptr;  // the other object's collider
    Vec3 point;
    Vec3 normal;                // pointing towards this object
    float relative_speed = 0;   // closing speed at the point before the step, m/s
};

}  // namespace engine
