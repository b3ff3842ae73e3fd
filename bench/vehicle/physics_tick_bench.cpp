// One physics tick with two cars: ours (engine model, drivetrain, eight wheel ray casts and the
// Bullet step underneath) against Bullet's own ray-cast vehicle driving bodies of the same size
// and mass on the same road. Both hold the accelerator from a standstill.

#include "bullet_reference.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/race/gas_motor.h"
#include "vehicle/chassis/driving_assist.h"
#include "vehicle/chassis/vehicle.h"
#include "vehicle/chassis/wheel.h"
#include "vehicle/drivetrain/drive_force.h"
#include "vehicle/drivetrain/gearbox.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int ticks_per_run = 5000;  // 100 s of driving; the road is long enough for it

class OurCars {
public:
    // Builds the road and both cars, lets them settle and only then opens the throttle.
    // run_ticks() constructs with the clock paused, so none of this is measured.
    explicit OurCars(const bench::CarSize& size) {
        // A static member shared by all wheels, so it is cleared before the first wheel exists and
        // nothing left in it by other code in the process carries over.
        vehicle::Wheel::ground_contact_switch = nullptr;
        auto& road = world_.create("Road");
        road.add_component<engine::PlaneCollider>().size = {200, 40000};
        // Pushed along z so that most of the length lies on the positive side of the cars, which
        // start at z = 0.
        road.transform().local_position = {0, 0, 19000};
        // The cars stand side by side at x = 0 and x = 4.
        for (int i = 0; i < 2; ++i) add_car(size, float(i) * 4.0f);
        for (int i = 0; i < 50; ++i) step();  // settle on the springs
        for (auto* car : cars_) car->accel_input = 1;
    }
    void step() { world_.step(engine::Time::fixed_step); }
    float speed(int car) const { return cars_[std::size_t(car)]->speed(); }

private:
    void add_car(const bench::CarSize& size, float x) {
        auto& car = world_.create("Car");
        car.transform().local_position = {x, 0.9f, 0};
        car.add_component<engine::Rigidbody>().mass = size.mass;
        // The shared size holds half extents while this collider takes full ones, hence the
        // doubling.
        car.add_component<engine::BoxCollider>().size = {2 * size.half_extents.x(), 2 * size.half_extents.y(),
                                                         2 * size.half_extents.z()};
        // The index in this list is the one speed() takes; the world owns the component.
        cars_.push_back(&car.add_component<vehicle::Vehicle>());
        car.add_component<vehicle::DrivingAssist>();
        auto& gearbox_object = world_.create("Gearbox", &car);
        auto& gearbox = gearbox_object.add_component<vehicle::Gearbox>();
        // The motor drives this input on the gearbox object, and the gearbox passes the force on
        // to the drives in its `outputs`.
        auto& gearbox_input = gearbox_object.add_component<vehicle::DriveForce>();
        gearbox.automatic = true;
        auto& engine_object = world_.create("Engine", &car);
        auto& motor = engine_object.add_component<game::GasMotor>();
        engine_object.add_component<vehicle::DriveForce>();
        // Keys are time, value and two tangents. With zero tangents the curve is level at each
        // key: 0.5 at 0, the peak of 1 at 5, then 0.9 at 7.
        motor.torqueCurve = engine::Curve::from_keys({{0, 0.5f, 0, 0}, {5, 1, 0, 0}, {7, 0.9f, 0, 0}});
        motor.transmission = &gearbox;
        motor.outputDrives = {&gearbox_input};
        for (int w = 0; w < 4; ++w) {
            auto& wheel = world_.create("Wheel", &car);
            // The low bit of `w` picks the side and `w < 2` the axle: wheel 0 is at (-x, +z), 1 at
            // (+x, +z), 2 at (-x, -z), 3 at (+x, -z).
            const float wx = (w % 2 == 0 ? -1.0f : 1.0f) * size.track_half;
            const float wz = (w < 2 ? 1.0f : -1.0f) * size.axle_z;
            wheel.transform().local_position = {wx, -0.3f, wz};
            wheel.add_component<vehicle::Wheel>().radius = size.wheel_radius;
            // Wheels 2 and 3, the pair at negative z, get a drive; the other two roll freely.
            if (w >= 2) gearbox.outputs.push_back(&wheel.add_component<vehicle::DriveForce>());
        }
    }

    // Must stay above physics_, which is constructed from it and destroyed before it.
    engine::World world_;
    engine::PhysicsSystem physics_{world_};
    std::vector<vehicle::Vehicle*> cars_;
};

// Cars needs a constructor from CarSize, step() and speed(int). Both benchmarks share this loop
// and the default CarSize, so what differs between them is the simulation itself.
template <class Cars>
void run_ticks(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto cars = std::make_unique<Cars>(bench::CarSize{});
        state.ResumeTiming();
        for (int i = 0; i < ticks_per_run; ++i) cars->step();
        state.PauseTiming();
        if (!(cars->speed(0) > 20 && cars->speed(1) > 20)) state.SkipWithError("the cars did not get going");
        cars.reset();
        state.ResumeTiming();
    }
    // Inverting the rate turns ticks per second into seconds per tick: 3 iterations are 15000
    // ticks, and 3 timed seconds would give 0.0002.
    state.counters["per_tick"] =
        benchmark::Counter(double(ticks_per_run), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void PhysicsTick_Ours(benchmark::State& state) { run_ticks<OurCars>(state); }
void PhysicsTick_BulletRaycastVehicle(benchmark::State& state) { run_ticks<bench::BulletReference>(state); }

// A fixed iteration count gives both benchmarks the same amount of work.
BENCHMARK(PhysicsTick_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PhysicsTick_BulletRaycastVehicle)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
