// The physics tick allocates nothing: the DragStrip scene's two cars driven flat out, the
// player's shifting up through Car_Inputs_Custom, with every operator new counted from the
// first physics callback of a tick to the end of the physics step (frame ticks are free to
// allocate). Its own program: it replaces the global operator new.

#include "app/runtime.h"
#include "engine/audio/audio_device.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_manager.h"
#include "game/race/car_inputs_custom.h"
#include "game/race/game_manager.h"
#include "game/race/gas_motor.h"
#include "vehicle/chassis/vehicle.h"
#include "vehicle/drivetrain/gearbox.h"

#include "tests/support/game_content.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>

namespace {

const engine::World* counted_world = nullptr;
bool in_physics_step = false;
long allocations = 0;
bool warmed = false;  // past the first second

bool counting() { return counted_world && (counted_world->time().in_physics_tick || in_physics_step); }
// Apart, so that a debugger can stop at each counted allocation.
[[gnu::noinline]] void late_allocation() { asm volatile(""); }
[[gnu::noinline]] void count_allocation() {
    ++allocations;
    if (warmed) late_allocation();
}

// Brackets the systems' physics step: one joins before the physics system, one after.
class StepBracket : public engine::WorldSystem {
public:
    explicit StepBracket(bool opens) : opens_(opens) {}
    void physics_step(engine::World&) override { in_physics_step = opens_; }

private:
    bool opens_;
};

}  // namespace

void* operator new(std::size_t size) {
    if (counting()) count_allocation();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(PhysicsTick, TwoCarsRacingAllocateNothingInTheirPhysicsTicks) {
    engine::World world;
    StepBracket opens(true);
    world.add_system(&opens);
    engine::PhysicsSystem physics(world);
    StepBracket closes(false);
    world.add_system(&closes);
    world.set_registry(&app::all_classes());
    engine::SceneLoader loader(world, app::all_classes(), test::app_content());
    engine::SilentAudioDevice audio(world);
    std::string error;
    auto sounds = loader.read_file("sounds/clips.json", error);
    ASSERT_TRUE(sounds && audio.load_clips(*sounds, "sounds/clips.json", error)) << error;
    auto list = engine::SceneManager::read_scene_list(loader, error);
    ASSERT_TRUE(list) << error;
    engine::SceneManager scenes(world, loader, std::move(*list));
    ASSERT_TRUE(scenes.load_now("DragStrip", error)) << error;
    engine::GameObject* player = world.find("PlayerCar");
    engine::GameObject* opponent = world.find("OpponentCar");
    ASSERT_TRUE(player && opponent);
    auto* inputs = player->get_component<game::Car_Inputs_Custom>();
    auto* motor = player->get_component_in_children<game::GasMotor>();
    auto* gearbox = player->get_component_in_children<vehicle::Gearbox>();
    ASSERT_TRUE(inputs && motor && gearbox);

    constexpr float frame = 1.0f / 60;
    game::GameManager::Update_Meter = true;
    world.step(frame);
    inputs->Acc_Down();
    int shifts = 0;
    long warm_allocations = -1;
    for (int i = 0; i < 20 * 60; ++i) {
        // The first second fills the working lists; the rest must allocate nothing.
        if (i == 60) {
            warm_allocations = allocations;
            allocations = 0;
            warmed = true;
        }
        counted_world = &world;
        world.step(frame);
        counted_world = nullptr;
        if (!gearbox->shifting() && gearbox->gear() < gearbox->gear_count() - 1 && motor->engine_pitch >= 0.8f) {
            inputs->GearUp();
            ++shifts;
            game::GameManager::Early_Shift = game::GameManager::Perfect_Shift = game::GameManager::Late_Shift = false;
            if (game::GameManager::Give_Boost) inputs->start_routine("Give_Boost");
            game::GameManager::Give_Boost = false;
        }
    }
    const float player_speed = inputs->VP->speed();
    const float opponent_speed = opponent->get_component<vehicle::Vehicle>()->speed();
    std::printf("[ figures  ] %ld allocations in the first second's ticks, %ld after; %d shifts; %.0f and %.0f m/s\n",
                warm_allocations, allocations, shifts, player_speed, opponent_speed);
    EXPECT_GE(shifts, 3);
    EXPECT_GT(player_speed, 30);  // fast enough for the fast-body sweeps
    EXPECT_GT(opponent_speed, 30);
    EXPECT_EQ(allocations, 0);
    world.destroy_scene_objects();
    game::GameManager::Reset();
}

}  // namespace
