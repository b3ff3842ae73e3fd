/*
 * Builds a Bullet world with a static ground plane and a row of identical four-wheeled cars, then
 * drives them at full push. Construction makes the world first, since the raycaster and each car
 * need it; after that, every step sets the engine forces and advances the simulation once, and the
 * speed is read back from the chassis body. The world holds plain pointers to objects owned here.
 */
#pragma once
// The yardstick for our vehicle layer: Bullet's own ray-cast vehicle driving two car bodies
// of the same size and mass on the same flat road, stepped at the same fixed 0.02 s.

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace bench {

struct CarSize {
    float mass = 1200;
    btVector3 half_extents{0.9f, 0.5f, 2.2f};
    float wheel_radius = 0.33f;
    float track_half = 0.8f;  // wheel x offset
    float axle_z = 1.4f;      // wheel z offset
};

class BulletReference {
public:
    explicit BulletReference(const CarSize& size, int cars = 2) {
        world_ = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher_, &broadphase_, &solver_, &config_);
        world_->setGravity({0, -9.81f, 0});
        raycaster_ = std::make_unique<btDefaultVehicleRaycaster>(world_.get());
        ground_shape_ = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0);
        ground_ = std::make_unique<btRigidBody>(0, nullptr, ground_shape_.get());
        world_->addRigidBody(ground_.get());
        chassis_shape_ = std::make_unique<btBoxShape>(size.half_extents);
        for (int i = 0; i < cars; ++i) add_car(size, float(i) * 4.0f);
    }
    // Vehicles and bodies leave the world first, because cars_ is declared after world_ and so is
    // destroyed before it.
    ~BulletReference() {
        for (auto& car : cars_) {
            world_->removeVehicle(car.vehicle.get());
            world_->removeRigidBody(car.body.get());
        }
        world_->removeRigidBody(ground_.get());
    }

    // One fixed step with the accelerator held on every car.
    void step() {
        // Wheels 2 and 3 are the rear pair in add_car's order, so the cars are rear-wheel driven.
        for (auto& car : cars_) {
            car.vehicle->applyEngineForce(3000, 2);
            car.vehicle->applyEngineForce(3000, 3);
        }
        // With zero substeps Bullet advances by exactly the time passed in, with no accumulator or
        // interpolation.
        world_->stepSimulation(0.02f, 0, 0.02f);
    }
    float speed(int car) const { return cars_[std::size_t(car)].body->getLinearVelocity().length(); }

private:
    struct Car {
        std::unique_ptr<btDefaultMotionState> motion;
        std::unique_ptr<btRigidBody> body;
        std::unique_ptr<btRaycastVehicle> vehicle;
    };

    void add_car(const CarSize& size, float x) {
        Car car;
        btVector3 inertia;
        chassis_shape_->calculateLocalInertia(size.mass, inertia);
        // Wheels hang from y 0.7 and reach down 0.3 plus the 0.33 radius, to 0.07, so a default
        // car starts just above the road and drops onto it.
        car.motion = std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), {x, 1.0f, 0}));
        car.body = std::make_unique<btRigidBody>(size.mass, car.motion.get(), chassis_shape_.get(), inertia);
        // A body that Bullet put to sleep would stop responding to the engine force.
        car.body->setActivationState(DISABLE_DEACTIVATION);
        world_->addRigidBody(car.body.get());
        car.vehicle = std::make_unique<btRaycastVehicle>(tuning_, car.body.get(), raycaster_.get());
        car.vehicle->setCoordinateSystem(0, 1, 2);
        const btVector3 down(0, -1, 0), axle(-1, 0, 0);
        for (int w = 0; w < 4; ++w) {
            // Even wheels sit at negative x and the first two at positive z: by default wheel 0 is
            // at (-0.8, 1.4) and wheel 3 at (0.8, -1.4).
            const float wx = (w % 2 == 0 ? -1.0f : 1.0f) * size.track_half;
            const float wz = (w < 2 ? 1.0f : -1.0f) * size.axle_z;
            car.vehicle->addWheel({wx, -0.3f, wz}, down, axle, 0.3f, size.wheel_radius, tuning_, w < 2);
        }
        world_->addVehicle(car.vehicle.get());
        // Moving the Car moves only its smart pointers, so the addresses given to the world stay
        // valid when the vector grows.
        cars_.push_back(std::move(car));
    }

    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    btRaycastVehicle::btVehicleTuning tuning_;
    std::unique_ptr<btDefaultVehicleRaycaster> raycaster_;
    std::unique_ptr<btCollisionShape> ground_shape_;
    std::unique_ptr<btRigidBody> ground_;
    std::unique_ptr<btBoxShape> chassis_shape_;
    std::vector<Car> cars_;
};

}  // namespace bench
