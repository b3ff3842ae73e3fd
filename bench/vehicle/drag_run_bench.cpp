// A 20-second headless drive of two cars from the content: the DragStrip scene built by the
// scene loader with the game's classes, frames at the headless runner's 60 per second (50
// physics ticks a second). The player's car shifts through Car_Inputs_Custom, the opponent
// drives itself. The `real_time_factor` counter is simulated seconds per wall-clock second.

#include "engine/audio/audio_device.h"
#include "app/runtime.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_manager.h"
#include "tests/support/game_content.h"
#include "game/race/car_inputs_custom.h"
#include "game/race/game_manager.h"
#include "game/race/gas_motor.h"
#include "vehicle/chassis/vehicle.h"
#include "vehicle/drivetrain/gearbox.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr float drive_seconds = 20;
// A float quotient of the two constants can land a hair off a whole number, which is why the frame
// count taken from them is rounded and not cut.
constexpr float frame_step = 1.0f / 60;

const engine::ClassRegistry& game_registry() { return app::all_classes(); }

class DragStrip {
public:
    // Returns false with `error` set at the first step that fails. The scene must be loaded before
    // the lookups by name, and the lookups must succeed before the trial step, because frame() and
    // the speed getters use the stored pointers without testing them.
    bool load(std::string& error) {
        world_.set_registry(&game_registry());
        auto sounds = loader_.read_file("sounds/clips.json", error);
        if (!sounds || !audio_.load_clips(*sounds, "sounds/clips.json", error)) return false;
        auto list = engine::SceneManager::read_scene_list(loader_, error);
        if (!list) return false;
        scenes_ = std::make_unique<engine::SceneManager>(world_, loader_, std::move(*list));
        if (!scenes_->load_now("DragStrip", error)) return false;
        engine::GameObject* player = world_.find("PlayerCar");
        opponent_ = world_.find("OpponentCar");
        if (!player || !opponent_) {
            error = "DragStrip has no PlayerCar and OpponentCar";
            return false;
        }
        inputs_ = player->get_component<game::Car_Inputs_Custom>();
        motor_ = player->get_component_in_children<game::GasMotor>();
        gearbox_ = player->get_component_in_children<vehicle::Gearbox>();
        if (!inputs_ || !motor_ || !gearbox_) {
            error = "the player's car lacks its driver input, engine or gearbox";
            return false;
        }
        // This flag is static, so it outlives the world it was set for; the destructor's Reset()
        // is the counterpart.
        game::GameManager::Update_Meter = true;
        world_.step(frame_step);  // the driver input finds its vehicle before its first frame
        // Pressed once; frame() has no matching release, so the throttle stays as this call leaves
        // it through all the frames.
        inputs_->Acc_Down();
        return true;
    }

    // Steps first and then looks at gearbox and engine, so a shift is decided on this frame's
    // state and takes effect from the next step.
    void frame() {
        world_.step(frame_step);
        // The shifting() test stops a second request while a change is under way. With a
        // gear_count() of 6 the last gear() that passes is 4, so 5 is kept as the top gear.
        if (!gearbox_->shifting() && gearbox_->gear() < gearbox_->gear_count() - 1 && motor_->engine_pitch >= 0.8f) {
            inputs_->GearUp();
            game::GameManager::Early_Shift = game::GameManager::Perfect_Shift = game::GameManager::Late_Shift = false;
            // The flag is read right after GearUp() and cleared either way, so one shift starts
            // the routine at most once and a later shift needs the flag set afresh.
            if (game::GameManager::Give_Boost) inputs_->start_routine("Give_Boost");
            game::GameManager::Give_Boost = false;
        }
    }

    float opponent_speed() const { return opponent_->get_component<vehicle::Vehicle>()->speed(); }
    float player_speed() const { return inputs_->VP->speed(); }

    // The body runs before the members are destroyed, so scene objects go while physics, audio and
    // scene manager still exist. Reset() comes last, after the objects can no longer change the
    // static game state.
    ~DragStrip() {
        world_.destroy_scene_objects();
        game::GameManager::Reset();
    }

private:
    // Declared first because the members below are built on a reference to it; reverse destruction
    // then takes it down after them.
    engine::World world_;
    engine::PhysicsSystem physics_{world_};
    engine::SceneLoader loader_{world_, game_registry(), test::app_content()};  // DragStrip is the app's
    engine::SilentAudioDevice audio_{world_};
    std::unique_ptr<engine::SceneManager> scenes_;
    // These four point into objects the world owns, so they are good from a successful load()
    // until the scene is destroyed.
    engine::GameObject* opponent_ = nullptr;
    game::Car_Inputs_Custom* inputs_ = nullptr;
    game::GasMotor* motor_ = nullptr;
    vehicle::Gearbox* gearbox_ = nullptr;
};

void DragRun_TwoCars20s(benchmark::State& state) {
    // 20 / (1/60) is about 1200; adding 0.5 before the cut to int keeps a quotient of 1199.99 from
    // losing a frame.
    const int frames = int(drive_seconds / frame_step + 0.5f);
    for (auto _ : state) {
        state.PauseTiming();
        auto strip = std::make_unique<DragStrip>();
        std::string error;
        if (!strip->load(error)) {
            // SkipWithError() does not leave a range-for loop by itself, hence the break.
            state.SkipWithError(error.c_str());
            break;
        }
        state.ResumeTiming();
        for (int i = 0; i < frames; ++i) strip->frame();
        state.PauseTiming();
        // Written as a negated "greater than", so a NaN speed from a broken simulation fails as
        // well.
        if (!(strip->player_speed() > 30 && strip->opponent_speed() > 30)) {
            state.SkipWithError("the cars did not get going");
            break;
        }
        // Destroyed by hand while the clock is paused; left to the end of the scope, the teardown
        // would be timed.
        strip.reset();
        state.ResumeTiming();
    }
    // The rate multiplies the value by the iterations and divides by the timed seconds: 4
    // iterations in 2 seconds give 20 * 4 / 2 = 40.
    state.counters["real_time_factor"] =
        benchmark::Counter(double(drive_seconds), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(DragRun_TwoCars20s)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
