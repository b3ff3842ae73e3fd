/*
 * Builds small scenes and checks the motion, events and queries of the physics engine. A World
 * holds the objects and a PhysicsSystem attached to it simulates them: world.step moves the
 * bodies, their transforms take the new poses, and entries and contacts reach the components of
 * the objects involved, where a Listener writes them down. Raycasts and linecasts are asked of the
 * system directly. The usual order is to build, step once, set a velocity, step on and then read
 * transforms, velocities or recorded events.
 */
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using engine::BoxCollider;
using engine::Collider;
using engine::Contact;
using engine::GameObject;
using engine::PhysicsSystem;
using engine::PlaneCollider;
using engine::RaycastHit;
using engine::Rigidbody;
using engine::Vec3;

namespace {

// Writes down every physics event its object hears.
class Listener : public engine::Component {
public:
    std::vector<std::string> triggers;  // the other collider's object name
    std::vector<Contact> contacts;

protected:
    void on_trigger_enter(Collider& other) override { triggers.push_back(other.game_object().name()); }
    void on_contact_enter(const Contact& c) override { contacts.push_back(c); }
};

class PhysicsTest : public ::testing::Test {
protected:
    engine::World world;
    // Takes a reference to the world and is declared after it, so it is built later and destroyed
    // earlier.
    PhysicsSystem physics{world};

    GameObject& ground(float y = 0) {
        GameObject& g = world.create("Ground");
        g.transform().local_position = {0, y, 0};
        g.add_component<PlaneCollider>().size = {200, 2000};
        return g;
    }
    // The position is the centre of the box: with a height of 1, a box resting on ground at 0 sits
    // at y = 0.5.
    Rigidbody& box(const std::string& name, Vec3 at, Vec3 size, float mass = 1) {
        GameObject& o = world.create(name);
        o.transform().local_position = at;
        o.add_component<BoxCollider>().size = size;
        Rigidbody& rb = o.add_component<Rigidbody>();
        rb.mass = mass;
        return rb;
    }
    GameObject& trigger(const std::string& name, Vec3 at, Vec3 size) {
        GameObject& o = world.create(name);
        o.transform().local_position = at;
        auto& c = o.add_component<BoxCollider>();
        c.size = size;
        c.is_trigger = true;
        return o;
    }
    void steps(int n) {
        // Advances by exactly one fixed step of 0.02 s, so n calls are n physics steps.
        for (int i = 0; i < n; ++i) world.step(engine::Time::fixed_step);
    }
};

// ---- drag ----

struct DragCase {
    const char* name;
    float start_speed;
    bool ramp;  // the finish line's schedule: drag i for 0.75 s each, i = 0..19
};

class DragTest : public PhysicsTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragTest, StopsACarWithin15SecondsAndNeverReversesIt) {
    const DragCase& p = GetParam();
    ground();
    Rigidbody& car = box("Car", {0, 0.75f, 0}, {2, 1.4f, 4.5f}, 1200);
    car.use_gravity = false;  // drag alone, no friction with the ground
    // Lifts the car off the plane; at 0.75 its underside would be just 0.05 m above it.
    car.game_object().transform().local_position = {0, 5, 0};
    steps(1);
    car.set_velocity({0, 0, p.start_speed});
    float slowest_forward = p.start_speed;
    for (int step = 0; step < 750; ++step) {
        // The ramp adds one every 0.75 s, so it reaches 19 at 14.25 s and holds to the end at 750
        // × 0.02 = 15 s. With a drag of 19 a step leaves 1 − 19 × 0.02 = 0.62 of the speed, a
        // positive factor, so the speed shrinks without changing sign.
        car.drag = p.ramp ? std::min(19.0f, std::floor(step * 0.02f / 0.75f)) : 19.0f;
        steps(1);
        slowest_forward = std::min(slowest_forward, car.velocity().z);
    }
    EXPECT_GE(slowest_forward, 0.0f);
    EXPECT_LT(engine::length(car.velocity()), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Cases, DragTest,
                         ::testing::Values(DragCase{"Drag19From100", 100, false}, DragCase{"Drag19From5", 5, false},
                                           DragCase{"RampFrom83", 83, true}),
                         [](const auto& c) { return std::string(c.param.name); });

// The last check tells stepwise drag from continuous decay: 10 × 0.99^50 is about 6.050, while 10
// × e^−0.5 would be about 6.065, well outside the tolerance of 0.001.
TEST_F(PhysicsTest, HigherDragSlowsHarderAndZeroDragKeepsTheSpeed) {
    std::vector<Rigidbody*> bodies;
    const float drags[] = {0, 0.5f, 2, 19};
    for (int i = 0; i < 4; ++i) {
        Rigidbody& rb = box("B" + std::to_string(i), {i * 10.0f, 0, 0}, {1, 1, 1});
        rb.use_gravity = false;
        rb.drag = drags[i];
        bodies.push_back(&rb);
    }
    steps(1);
    for (Rigidbody* rb : bodies) rb->set_velocity({0, 0, 10});
    steps(50);
    EXPECT_FLOAT_EQ(bodies[0]->velocity().z, 10);
    for (int i = 1; i < 4; ++i) EXPECT_LT(bodies[i]->velocity().z, bodies[i - 1]->velocity().z) << drags[i];
    // One step of drag d takes off d × 0.02 of the speed.
    EXPECT_NEAR(bodies[1]->velocity().z, 10 * std::pow(1 - 0.5f * 0.02f, 50.0f), 1e-3);
}

// ---- triggers ----

class TriggerSpeedTest : public PhysicsTest, public ::testing::WithParamInterface<float> {};

// At 100 m/s the car covers 2 m per step, while car and gate overlap over just 1 m of travel, so
// whether a step ends inside the gate depends on where the car started. The entry has to be
// reported either way.
TEST_P(TriggerSpeedTest, AnEntryIsReportedOnceToBothSidesEvenAtSpeedThroughAThinTrigger) {
    const float speed = GetParam();
    GameObject& gate = trigger("Gate", {0, 0, 20}, {40, 20, 0.5f});  // a finish line across a road
    auto& gate_ears = gate.add_component<Listener>();
    Rigidbody& car = box("Car", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, 1200);
    car.use_gravity = false;
    auto& car_ears = car.game_object().add_component<Listener>();
    steps(1);
    car.set_velocity({0, 0, speed});
    // Enough steps for about 60 m: 3000 at 1 m/s, 30 at 100 m/s. The 2 extra cover the fraction
    // that the cast cuts off.
    steps(static_cast<int>(60 / speed / 0.02f) + 2);
    // Proves that the car went through; a trigger must not stop it, nor raise a contact.
    ASSERT_GT(car.game_object().transform().position().z, 25);
    EXPECT_EQ(gate_ears.triggers, std::vector<std::string>{"Car"});
    EXPECT_EQ(car_ears.triggers, std::vector<std::string>{"Gate"});
    EXPECT_TRUE(car_ears.contacts.empty());
}

INSTANTIATE_TEST_SUITE_P(Speeds, TriggerSpeedTest, ::testing::Values(1.0f, 10.0f, 50.0f, 100.0f));

TEST_F(PhysicsTest, StayingInsideReportsOnceAndComingBackReportsAgain) {
    GameObject& zone = trigger("Zone", {0, 0, 0}, {4, 4, 4});
    auto& ears = zone.add_component<Listener>();
    Rigidbody& b = box("Crate", {0, 0, 0}, {1, 1, 1});
    b.use_gravity = false;
    // The crate starts inside the zone, and that counts as an entry too.
    steps(20);
    EXPECT_EQ(ears.triggers.size(), 1u);
    b.move_to({0, 0, 10}, {});
    // Lets the system step with the crate outside, as the zone ends at z = 2; without it the
    // return could not be told from staying.
    steps(5);
    b.move_to({0, 0, 0}, {});
    steps(5);
    EXPECT_EQ(ears.triggers.size(), 2u);
}

TEST_F(PhysicsTest, TriggerOnAChildOfABodyTellsTheBodyAndNamesTheChildCollider) {
    // A car's tagged trigger is a child of the car: the finish line sees that collider.
    GameObject& finish = trigger("Finish", {0, 0, 10}, {10, 10, 2});
    auto& finish_ears = finish.add_component<Listener>();
    Rigidbody& car = box("Car", {0, 0, 0}, {2, 1, 4}, 1200);
    car.use_gravity = false;
    auto& car_ears = car.game_object().add_component<Listener>();
    GameObject& tag = world.create("PlayerTrigger", &car.game_object());
    tag.set_tag("Player");
    auto& tag_collider = tag.add_component<BoxCollider>();
    tag_collider.is_trigger = true;
    tag_collider.size = {2, 1, 4};
    steps(1);
    EXPECT_EQ(tag_collider.attached_rigidbody(), &car);
    car.set_velocity({0, 0, 30});
    steps(50);
    // Both the car's box and its child trigger enter the finish volume.
    EXPECT_EQ(finish_ears.triggers, (std::vector<std::string>{"Car", "PlayerTrigger"}));
    // The car hears one entry for each of its two colliders, although the listener sits on the
    // parent. The child trigger also overlaps the car's own box, and no event comes from that.
    EXPECT_EQ(car_ears.triggers, (std::vector<std::string>{"Finish", "Finish"}));
}

// ---- kinematic ----

TEST_F(PhysicsTest, KinematicBodyHoldsStillUnderGravityAndIsReleasedWithoutAJump) {
    Rigidbody& b = box("Car", {0, 5, 0}, {2, 1, 4}, 1200);
    b.is_kinematic = true;
    steps(100);
    EXPECT_EQ(b.game_object().transform().position(), (Vec3{0, 5, 0}));
    EXPECT_EQ(b.velocity(), Vec3::zero());
    b.set_kinematic(false);
    steps(1);
    // One step of free fall from rest, no more.
    const float g = 9.81f, dt = engine::Time::fixed_step;
    EXPECT_NEAR(b.velocity().y, -g * dt, 1e-4);
    // The velocity is updated before the position, so the first step already falls g × dt² =
    // 0.0039 m; the other order would leave the body at 5.
    EXPECT_NEAR(b.game_object().transform().position().y, 5 - g * dt * dt, 1e-4);
    EXPECT_NEAR(b.velocity().x, 0, 1e-6);
    EXPECT_NEAR(b.velocity().z, 0, 1e-6);
}

TEST_F(PhysicsTest, FreezingAMovingBodyStopsItWhereItIs) {
    Rigidbody& b = box("Car", {0, 5, 0}, {2, 1, 4}, 1200);
    steps(1);
    b.set_velocity({0, 0, 30});
    steps(10);
    const Vec3 at = b.game_object().transform().position();
    b.set_kinematic(true);
    steps(50);
    EXPECT_EQ(b.game_object().transform().position(), at);
    b.set_kinematic(false);
    // The 30 m/s from before the freeze must not come back on release.
    EXPECT_EQ(b.velocity(), Vec3::zero());
}

TEST_F(PhysicsTest, ScriptMovesCarryTheBodyAlong) {
    Rigidbody& b = box("Crate", {0, 5, 0}, {1, 1, 1});
    b.use_gravity = false;
    steps(1);
    // Writes the transform past the body, so the next step has to carry the new position over to
    // the physics side. The ray proves it: the crate's top is at 4 + 0.5, and 10 − 4.5 = 5.5.
    b.game_object().transform().local_position = {3, 4, 5};
    steps(1);
    EXPECT_EQ(b.game_object().transform().position(), (Vec3{3, 4, 5}));
    RaycastHit hit;
    ASSERT_TRUE(physics.raycast({3, 10, 5}, Vec3::down(), hit));
    EXPECT_NEAR(hit.distance, 5.5f, 1e-3);
}

TEST_F(PhysicsTest, AFastBoxStopsAtAThinWallInsteadOfPassingThrough) {
    GameObject& wall = world.create("Wall");
    wall.transform().local_position = {0, 0, 20};
    wall.add_component<BoxCollider>().size = {10, 10, 0.2f};
    Rigidbody& b = box("Bullet", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    b.use_gravity = false;
    steps(1);
    b.set_velocity({0, 0, 200});  // 4 m per step
    steps(20);
    // 19.9 is the wall's near face. Unhindered, the box would be 80 m along after 20 steps.
    EXPECT_LT(b.game_object().transform().position().z, 19.9f);
    EXPECT_LE(b.velocity().z, 0.0f);
}

TEST_F(PhysicsTest, AFastBoxRunningAlongTheGroundIsNotStoppedByIt) {
    ground();
    Rigidbody& b = box("Sled", {0, 0.5f, 0}, {1, 1, 1});
    steps(25);  // resting on the ground
    b.set_velocity({0, 0, 100});  // 2 m per step, touching the road all the way
    steps(10);
    // Only the ground's friction slows it (about 1 m/s in 0.2 s), the sweep does not.
    EXPECT_GT(b.velocity().z, 95.0f);
    EXPECT_GT(b.game_object().transform().position().z, 18.0f);
    EXPECT_NEAR(b.game_object().transform().position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, AFastBoxDroppedAtAnAngleOntoALongRoadStopsOnItsSurface) {
    ground();
    Rigidbody& b = box("Drop", {0, 20, 0}, {1.8f, 0.8f, 4.2f}, 1200);
    b.use_gravity = false;
    steps(1);
    b.set_velocity({0, -150, 150});  // 3 m down and along per step
    float lowest = 20;
    for (int i = 0; i < 20; ++i) {
        steps(1);
        // Unhindered, the seventh step would end at 20 − 21 = −1 m. Taking the minimum after each
        // step shows such a dip even if the box were pushed back later.
        lowest = std::min(lowest, b.game_object().transform().position().y);
    }
    EXPECT_GT(lowest, 0.3f);  // half its height is 0.4 m
    EXPECT_GE(b.velocity().y, -1.0f);
    EXPECT_GT(b.velocity().z, 100.0f);  // its speed along the road is kept
}

// ---- drawn between steps ----

class DrawnPoseTest : public PhysicsTest, public ::testing::WithParamInterface<int> {
protected:
    // A body gliding along x at 10 m/s, with a child 1 m above it; frames at `fps`.
    Rigidbody& glider() {
        Rigidbody& b = box("Glider", {0, 5, 0}, {1, 1, 1});
        b.use_gravity = false;
        world.create("Top", &b.game_object()).transform().local_position = {0, 1, 0};
        steps(1);
        b.set_velocity({10, 0, 0});
        return b;
    }
    // A frame and not a fixed step: at 144 fps it lasts about 6.9 ms, so frames can pass without a
    // physics step, while at 30 fps one frame may need two.
    void frame() { world.step(1.0f / float(GetParam())); }
};

TEST_P(DrawnPoseTest, ADrawnBodyAdvancesEvenlyEveryFrameOneStepBehindAndCarriesItsChildren) {
    world.set_drawn(true);
    Rigidbody& b = glider();
    const engine::Transform& top = b.game_object().find_child("Top")->transform();
    // Five frames at 144 fps are about 35 ms, so at least one 20 ms step has run at the new
    // velocity before distances are measured.
    for (int i = 0; i < 5; ++i) frame();
    float last = b.transform().drawn_position().x;
    for (int i = 0; i < 30; ++i) {
        frame();
        // With a lag of 0.005 s, say, the drawn x trails the simulated one by 10 × (0.02 − 0.005)
        // = 0.15 m.
        const float x = b.transform().drawn_position().x;
        EXPECT_NEAR(x - last, 10.0f / float(GetParam()), 1e-4f) << "frame " << i;
        // One step behind the simulation, never ahead of it.
        EXPECT_NEAR(b.transform().position().x - x, 10 * (engine::Time::fixed_step - world.time().physics_lag), 1e-4f);
        EXPECT_NEAR(top.drawn_position().x, x, 1e-5f);
        EXPECT_NEAR(top.drawn_position().y, 6, 1e-5f);
        last = x;
    }
    // Frozen, it is drawn where it stopped; a script's move shows at once.
    b.set_kinematic(true);
    EXPECT_EQ(b.transform().drawn_position(), b.transform().position());
    b.game_object().transform().set_position({50, 5, 0});
    EXPECT_EQ(b.transform().drawn_position(), (Vec3{50, 5, 0}));
}

TEST_P(DrawnPoseTest, HeadlessEverythingIsDrawnExactlyWhereItIs) {
    // set_drawn is not called here, so the poses must match exactly even in frames that end
    // between two fixed steps.
    Rigidbody& b = glider();
    for (int i = 0; i < 20; ++i) {
        frame();
        EXPECT_EQ(b.transform().drawn_position(), b.transform().position());
        EXPECT_EQ(b.transform().drawn_rotation(), b.transform().rotation());
        EXPECT_EQ(b.transform().drawn_local_position(), b.transform().local_position);
    }
}

// None of these frame times is a multiple of 0.02 s, so the number of physics steps varies from
// frame to frame.
INSTANTIATE_TEST_SUITE_P(FrameRates, DrawnPoseTest, ::testing::Values(30, 60, 120, 144));

// ---- determinism ----

std::vector<float> tumble() {
    // World and system are new on each call, so two runs share no simulation state.
    engine::World world;
    PhysicsSystem physics(world);
    GameObject& g = world.create("Ground");
    g.add_component<PlaneCollider>().size = {100, 100};
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 8; ++i) {
        GameObject& o = world.create("B" + std::to_string(i));
        o.transform().local_position = {0.3f * (i % 3), 1.0f + 1.1f * i, 0.2f * (i % 2)};
        o.transform().set_euler_angles({10.0f * i, 7.0f * i, 3.0f * i});
        o.add_component<BoxCollider>().size = {1, 1, 1 + 0.1f * i};
        Rigidbody& rb = o.add_component<Rigidbody>();
        rb.mass = 1 + i;
        bodies.push_back(&rb);
    }
    std::vector<float> out;
    for (int step = 0; step < 300; ++step) {
        // One push in mid-run, applied at a point and not at the centre, so it can add spin as
        // well as speed.
        if (step == 20) bodies[3]->add_force_at_position({200, 0, 50}, {0, 4, 0}, engine::ForceMode::Impulse);
        world.step(engine::Time::fixed_step);
    }
    for (Rigidbody* rb : bodies) {
        const Vec3 p = rb->game_object().transform().position();
        const engine::Quat q = rb->game_object().transform().rotation();
        out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return out;
}

TEST(PhysicsDeterminism, TheSameRunTwiceGivesBitIdenticalPoses) {
    const std::vector<float> a = tumble();
    const std::vector<float> b = tumble();
    ASSERT_EQ(a.size(), b.size());
    // Compares bits, not values: 0.0f == −0.0f would hide a difference, and a NaN would never
    // equal itself.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

// ---- queries ----

struct RayCase {
    const char* name;
    Vec3 origin, direction;
    float max_distance;
    engine::LayerMask mask;
    bool hit_triggers;
    const char* expect_object;  // nullptr: no hit
    float distance;
    Vec3 normal;
};

class RaycastTest : public PhysicsTest, public ::testing::WithParamInterface<RayCase> {
protected:
    // Sets up three kinds of target: ground on layer 0, a solid wall on layer 8 and a trigger in
    // front of it that rays skip unless hit_triggers is set.
    void SetUp() override {
        ground();  // layer 0, surface at y = 0
        GameObject& wall = world.create("Wall");
        wall.set_layer(8);
        wall.transform().local_position = {0, 1, 10};
        wall.add_component<BoxCollider>().size = {4, 2, 1};  // front face at z = 9.5
        trigger("Zone", {0, 1, 5}, {4, 2, 1});                  // front face at z = 4.5
    }
};

constexpr float inf = std::numeric_limits<float>::infinity();

TEST_P(RaycastTest, HitsTheNearestColliderThatTheQueryAllows) {
    const RayCase& c = GetParam();
    RaycastHit hit;
    const bool found = physics.raycast(c.origin, c.direction, hit, c.max_distance, c.mask, c.hit_triggers);
    if (!c.expect_object) {
        EXPECT_FALSE(found);
        return;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(hit.collider->game_object().name(), c.expect_object);
    EXPECT_NEAR(hit.distance, c.distance, 2e-3);
    EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-3);
    EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-3);
    EXPECT_NEAR(hit.normal.z, c.normal.z, 1e-3);
    // The first case passes (0, −2, 0) and expects 5, not 2.5, so the direction has to be
    // normalised here too.
    const Vec3 expected_point = c.origin + engine::normalized(c.direction) * c.distance;
    EXPECT_NEAR(engine::distance(hit.point, expected_point), 0, 2e-3);
}

// Along z the wall's near face is at 10 − 0.5 = 9.5, and from y = 5 its top at y = 2 is 3 away.
// TooShort ends after 4.9 m, just above ground that is 5 m below.
INSTANTIATE_TEST_SUITE_P(
    Cases, RaycastTest,
    ::testing::Values(
        RayCase{"DownOntoTheGround", {1, 5, 0}, {0, -2, 0}, inf, engine::all_layers, false, "Ground", 5, {0, 1, 0}},
        RayCase{"FromFarAway", {0, 1000, 0}, {0, -1, 0}, inf, engine::all_layers, false, "Ground", 1000, {0, 1, 0}},
        RayCase{"TooShort", {1, 5, 0}, {0, -1, 0}, 4.9f, engine::all_layers, false, nullptr, 0, {}},
        RayCase{"ThroughTheTriggerToTheWall", {0, 1, 0}, {0, 0, 1}, inf, engine::all_layers, false, "Wall", 9.5f, {0, 0, -1}},
        RayCase{"TriggerWhenAsked", {0, 1, 0}, {0, 0, 1}, inf, engine::all_layers, true, "Zone", 4.5f, {0, 0, -1}},
        RayCase{"WallLayerMaskedOut", {0, 1, 0}, {0, 0, 1}, inf, ~engine::layer_bit(8), false, nullptr, 0, {}},
        RayCase{"OnlyTheWallLayer", {0, 5, 10}, {0, -1, 0}, inf, engine::layer_bit(8), false, "Wall", 3, {0, 1, 0}},
        RayCase{"GroundMaskedOut", {20, 5, 0}, {0, -1, 0}, inf, engine::layer_bit(8), false, nullptr, 0, {}},
        RayCase{"ZeroDirection", {0, 5, 0}, {0, 0, 0}, inf, engine::all_layers, false, nullptr, 0, {}}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(PhysicsTest, LinecastTellsWhetherTheSegmentIsBlocked) {
    GameObject& wall = world.create("Wall");
    wall.set_layer(3);
    // The wall stands at the origin, so its near face is at z = −0.5, 9.5 m from a start at −10.
    // The zone in between must not count.
    wall.add_component<BoxCollider>().size = {4, 4, 1};
    trigger("Zone", {0, 0, -5}, {4, 4, 1});
    RaycastHit hit;
    EXPECT_TRUE(physics.linecast({0, 0, -10}, {0, 0, 10}, hit));
    EXPECT_EQ(hit.collider->game_object().name(), "Wall");
    EXPECT_NEAR(hit.distance, 9.5f, 2e-3);
    EXPECT_FALSE(physics.linecast({0, 0, -10}, {0, 0, -1}));  // stops short; the trigger does not block
    EXPECT_FALSE(physics.linecast({0, 0, -10}, {0, 0, 10}, ~engine::layer_bit(3)));
}

TEST_F(PhysicsTest, ChildCollidersArePartsOfTheBodyAndRaysCanIgnoreIt) {
    ground();
    Rigidbody& car = box("Car", {0, 2, 0}, {2, 1, 4}, 1200);
    GameObject& roof = world.create("Roof", &car.game_object());
    roof.transform().local_position = {0, 1, 0};
    roof.set_layer(5);
    roof.add_component<BoxCollider>().size = {1, 1, 1};
    RaycastHit hit;
    ASSERT_TRUE(physics.raycast({0, 10, 0}, Vec3::down(), hit));
    EXPECT_EQ(hit.collider->game_object().name(), "Roof");
    EXPECT_EQ(hit.collider->attached_rigidbody(), &car);
    // The roof's centre is at 2 + 1 = 3 and its top at 3.5, so a ray from 10 travels 6.5.
    EXPECT_NEAR(hit.distance, 6.5f, 2e-3);
    ASSERT_TRUE(physics.raycast({0, 10, 0}, Vec3::down(), hit, 100, ~engine::layer_bit(5)));
    EXPECT_EQ(hit.collider->game_object().name(), "Car");
    engine::RayQuery past_the_car;
    // Ignoring the body drops its child colliders too, while the layer mask above removed the roof
    // alone.
    past_the_car.ignore = &car;
    ASSERT_TRUE(physics.raycast({0, 10, 0}, Vec3::down(), hit, past_the_car));
    EXPECT_EQ(hit.collider->game_object().name(), "Ground");
    // The roof falls with the car: it is not a static collider.
    steps(50);
    // The roof began at y = 3; with the car resting at 0.5 it comes to 1.5.
    EXPECT_LT(roof.transform().position().y, 2.0f);
}

TEST_F(PhysicsTest, MeshCollidersAreHitOnTheirTrianglesAndBadMeshesAreReported) {
    GameObject& ramp = world.create("Ramp");
    ramp.transform().local_position = {0, 1, 0};
    auto& mesh = ramp.add_component<engine::MeshCollider>();
    mesh.vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 2, 5}, {-5, 2, 5}};  // rises 2 m over 10 m
    mesh.triangles = {0, 2, 1, 0, 3, 2};
    RaycastHit hit;
    ASSERT_TRUE(physics.raycast({1, 10, 0}, Vec3::down(), hit));
    EXPECT_EQ(hit.collider, &mesh);
    EXPECT_NEAR(hit.distance, 8, 1e-4);  // the surface is at y = 1 + 1 at z = 0
    EXPECT_NEAR(hit.normal.y, 5 / std::sqrt(26.0f), 1e-4);

    std::vector<std::string> errors;
    engine::log::set_observer(
        [](bool is_error, std::string_view line, void* user) {
            if (is_error) static_cast<std::vector<std::string>*>(user)->emplace_back(line);
        },
        &errors);
    GameObject& bad = world.create("Broken");
    bad.transform().local_position = {50, 0, 0};
    auto& broken = bad.add_component<engine::MeshCollider>();
    broken.vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}};
    // Three vertices allow indices 0 to 2, so 3 is the first bad one. The mesh is reported once
    // and takes no hits.
    broken.triangles = {0, 1, 3};
    EXPECT_FALSE(physics.raycast({50, 10, 0}, Vec3::down(), hit));
    // Removed before the ASSERT below, which returns on failure and would leave the observer
    // holding a pointer to a dead local.
    engine::log::set_observer(nullptr, nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Broken"), std::string::npos);
    EXPECT_NE(errors[0].find("index 3"), std::string::npos);
}

// ---- contacts ----

TEST_F(PhysicsTest, AFallingBoxEntersContactWithTheGroundOnceAndEachSideNamesTheOther) {
    GameObject& g = ground();
    auto& ground_ears = g.add_component<Listener>();
    Rigidbody& b = box("Crate", {0, 3, 0}, {1, 1, 1}, 10);
    auto& box_ears = b.game_object().add_component<Listener>();
    steps(150);  // falls, lands, rests
    // The checks below read element 0, so the counts come first. The expected impact speed is √(2
    // × 9.81 × 2.5), about 7.0 m/s; one step of gravity changes the speed by 0.196, so a tolerance
    // of 0.4 allows about two steps.
    ASSERT_EQ(box_ears.contacts.size(), 1u);
    ASSERT_EQ(ground_ears.contacts.size(), 1u);
    EXPECT_EQ(box_ears.contacts[0].other->game_object().name(), "Ground");
    EXPECT_EQ(ground_ears.contacts[0].other->game_object().name(), "Crate");
    // The normal points towards the side that is told, so the two listeners see opposite signs.
    EXPECT_NEAR(box_ears.contacts[0].normal.y, 1, 1e-3);
    EXPECT_NEAR(ground_ears.contacts[0].normal.y, -1, 1e-3);
    // Dropped from 2.5 m above its resting height: about sqrt(2 g h).
    EXPECT_NEAR(box_ears.contacts[0].relative_speed, std::sqrt(2 * 9.81f * 2.5f), 0.4f);
    EXPECT_NEAR(b.game_object().transform().position().y, 0.5f, 0.02f);
    EXPECT_TRUE(box_ears.triggers.empty());
}

TEST_F(PhysicsTest, ABodyWithoutAPhysicsSystemIsPlainData) {
    engine::World bare;
    GameObject& o = bare.create("Crate");
    Rigidbody& rb = o.add_component<Rigidbody>();
    rb.mass = 2;
    rb.set_velocity({1, 0, 0});
    // An impulse of 2 on a mass of 2 adds 1 m/s, applied at once with no system present.
    rb.add_force({0, 0, 2}, engine::ForceMode::Impulse);
    EXPECT_EQ(rb.velocity(), (Vec3{1, 0, 1}));
    bare.step(0.02f);
    EXPECT_EQ(o.transform().position(), Vec3::zero());
    // A system that comes later takes the live bodies in, from rest.
    PhysicsSystem late(bare);
    EXPECT_NE(rb.body(), nullptr);
    // The velocity of (1, 0, 1) from before is not taken over.
    EXPECT_EQ(rb.velocity(), Vec3::zero());
    bare.step(0.02f);
    EXPECT_LT(o.transform().position().y, 0);
}

}  // namespace
