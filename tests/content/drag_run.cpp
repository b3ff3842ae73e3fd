/*
 * Drives car prefabs over 400 m on simulated time and measures the runs, standing in for the race
 * director and the player's hands. A Track holds the world, the road and the director's record,
 * while a Racer watches one car in it. The order matters: build the car, check its parts, let it
 * settle, release it, then follow each world step with one after_step(). The strip run does the
 * same with two cars sharing one world. The verdict and boost flags are statics of GameManager, so
 * they are cleared when a run's world goes.
 */
#include "app/runtime.h"
#include "tests/content/drag_run.h"
#include "tests/support/game_content.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_manager.h"
#include "game/race/ai_controller.h"
#include "game/race/car_inputs_custom.h"
#include "game/race/game_manager.h"
#include "game/race/gas_motor.h"
#include "vehicle/ai/follow_driver.h"
#include "vehicle/chassis/vehicle.h"
#include "vehicle/drivetrain/gearbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace content_test {

using game::GameManager;

namespace {

constexpr float dt = engine::Time::fixed_step;
constexpr float distance = 400;
// Simulated seconds, not wall time: a car that has not crossed the line by then is returned with
// finished still false.
constexpr float max_seconds = 40;
constexpr float spawn_height = 0.6f;  // a little above the rest height: the car drops onto its springs

// One car in a run: the harness's hands and eyes on it.
class Racer {
public:
    // A follow driver waits for the release.
    Racer(engine::GameObject& car, float shift_at) : car_(car), shift_at_(shift_at) {
        if (auto* driver = car.get_component<vehicle::FollowDriver>()) driver->set_enabled(false);
        inputs_ = car.get_component<game::Car_Inputs_Custom>();
        // The motor and the gearbox sit on child objects of the car, hence the search in children.
        // Parts not found stay null until complete() is asked.
        motor_ = car.get_component_in_children<game::GasMotor>();
        gearbox_ = car.get_component_in_children<vehicle::Gearbox>();
        vehicle_ = car.get_component<vehicle::Vehicle>();
        body_ = car.get_component<engine::Rigidbody>();
    }
    // Ask this before release() or after_step(), which use the parts unchecked. Only a run with
    // manual shifts (shift_at above 0) needs Car_Inputs_Custom.
    bool complete() const { return motor_ && gearbox_ && vehicle_ && body_ && (inputs_ || shift_at_ <= 0); }

    // The race director's start: the player's car loses its drag and, from a perfect launch,
    // gets full power and a boost; the opponent's recorder starts.
    void release() {
        // Distance counts from where the car stands at the release, so prev_z_ can start at 0.
        z0_ = position().z;
        if (inputs_) {
            body_->set_drag(0);
            inputs_->Acc_Down();
            motor_->power = 1;
            inputs_->start_routine("Give_Boost");
            inputs_->start_routine("_tireScreech");
        } else {
            vehicle_->accel_input = 1;
        }
        if (auto* driver = car_.get_component<vehicle::FollowDriver>()) driver->set_enabled(true);
        if (auto* recorder = car_.get_component<game::AI_Controller>()) recorder->raceCompleted = false;
    }

    // After each frame (one physics tick).
    void after_step() {
        // The figures freeze at the line. On the strip the first car to finish keeps being stepped
        // until the other is done.
        if (result_.finished) return;
        t_ += dt;
        const float z = position().z - z0_;
        result_.top_speed = std::max(result_.top_speed, vehicle_->speed());
        if (vehicle_->boost_input && vehicle_->boost_reserve <= 0) ++result_.boost_empty_ticks;
        const float p = motor_->engine_pitch;
        // First gear gives index 0 in the window array; gears below it come out negative and are
        // left out.
        const int forward = gearbox_->gear() - vehicle::Gearbox::first_gear;
        if (!gearbox_->shifting() && p >= 0.7f && p <= 0.85f && forward >= 0 && forward < int(result_.window.size()))
            result_.window[std::size_t(forward)] += dt;
        if (z >= distance) {
            result_.finished = true;
            // The car crosses the line somewhere within a tick, so the share of the tick driven
            // past it is taken off. Going from 399.5 m to 400.5 m in one tick takes off half of
            // dt. The lower bound keeps the division from hitting zero.
            result_.time_400 = t_ - dt * (z - distance) / std::max(1e-6f, z - prev_z_);
            result_.boost_left = vehicle_->boost_reserve;
            return;
        }
        prev_z_ = z;
        // One shift at a time, and none from the top gear: with 7 gears the last index is 6, so a
        // run from first gear makes four up-shifts.
        if (inputs_ && shift_at_ > 0 && !gearbox_->shifting() && gearbox_->gear() < gearbox_->gear_count() - 1 &&
            p >= shift_at_) {
            inputs_->GearUp();
            // The flags are read straight after the shift, so each verdict is counted against the
            // shift that raised it.
            direct();
        }
    }

    const RunResult& result() const { return result_; }
    engine::Vec3 position() const { return car_.transform().position(); }

private:
    // What the race director does with the verdict flags in its next frame.
    void direct() {
        // Each flag is paired with its counter and cleared once counted; left up, it would be
        // counted again at the next shift.
        for (auto [flag, count] : {std::pair{&GameManager::Early_Shift, &result_.verdicts.early},
                                   std::pair{&GameManager::Perfect_Shift, &result_.verdicts.perfect},
                                   std::pair{&GameManager::Late_Shift, &result_.verdicts.late}})
            if (*flag) {
                ++*count;
                *flag = false;
            }
        if (GameManager::Give_Boost) {
            inputs_->start_routine("Give_Boost");
            GameManager::Give_Boost = false;
        }
    }

    // Held by reference, with plain pointers to its parts below: the car must outlive the Racer.
    engine::GameObject& car_;
    // Engine pitch at which to shift up; 0 leaves the shifting to the car's own gearbox.
    float shift_at_;
    game::Car_Inputs_Custom* inputs_ = nullptr;
    game::GasMotor* motor_ = nullptr;
    vehicle::Gearbox* gearbox_ = nullptr;
    vehicle::Vehicle* vehicle_ = nullptr;
    engine::Rigidbody* body_ = nullptr;
    float z0_ = 0, prev_z_ = 0, t_ = 0;
    RunResult result_;
};

// Lets the car drop from its spawn height and come to rest before the clock and the start position
// are taken.
void settle(Track& track) {
    for (int i = 0; i < 50; ++i) track.step();
}

RunResult run(Racer& racer, Track& track) {
    racer.release();
    for (int i = 0; i < int(max_seconds / dt) && !racer.result().finished; ++i) {
        track.step();
        racer.after_step();
    }
    return racer.result();
}

// A car that does not load or lacks a part fails the test and gives a default result, with
// finished false.
RunResult run_car(const std::string& file, float shift_at) {
    Track track;
    engine::GameObject* car = track.spawn(file, {0, spawn_height, 0});
    if (!car) return {};
    Racer racer(*car, shift_at);
    if (!racer.complete()) {
        ADD_FAILURE() << file << ": the car lacks a part the run needs";
        return {};
    }
    settle(track);
    return run(racer, track);
}

}  // namespace

std::string car_file(int index, bool opponent) {
    return std::string("prefabs/cars/") + (opponent ? "opponent" : "car") + std::to_string(index) + ".json";
}

const engine::ClassRegistry& game_registry() { return app::all_classes(); }

// Statics outlive the world they were set for; without this the next run would start with old
// flags and a director that is gone.
void reset_race_statics() {
    GameManager::Reset();
    GameManager::GM = nullptr;
    GameManager::_target = nullptr;
    GameManager::Early_Prompt = false;
    GameManager::Get_Ready = false;
}

void load_sounds(engine::SceneLoader& loader, engine::AudioDevice& audio) {
    std::string error;
    auto table = loader.read_file("sounds/clips.json", error);
    if (!table || !audio.load_clips(*table, "sounds/clips.json", error)) ADD_FAILURE() << error;
}

Track::Track() : loader_(world_, game_registry(), test::game_content()) {
    world_.set_registry(&game_registry());
    load_sounds(loader_, audio_);
    engine::GameObject& road = world_.create("Road");
    // 1400 m long and centred on z = 650, the road reaches from -50 to 1350, which leaves room to
    // run on past 400 m.
    road.add_component<engine::PlaneCollider>().size = {30, 1400};
    road.transform().local_position = {0, 0, 650};
    // Only a holder of the race records here: inactive, so none of the director's level
    // checks run on a world that is no level.
    engine::GameObject& holder = world_.create("GameManager");
    // Switched off before the GameManager is added, so the component never sits on an active
    // object.
    holder.set_active(false);
    director_ = &holder.add_component<GameManager>();
    director_->initialEnginePower = 1;
    GameManager::GM = director_;
    GameManager::Update_Meter = true;
}

Track::~Track() {
    // The objects go first, while the physics, loader and audio members still exist; those are
    // torn down after this body.
    world_.destroy_scene_objects();
    reset_race_statics();
}

engine::GameObject* Track::spawn(const std::string& file, engine::Vec3 at) {
    std::string error;
    engine::GameObject* car = loader_.instantiate(file, nullptr, error);
    if (!car) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    car->transform().local_position = at;
    return car;
}

void Track::step() { world_.step(dt); }

RunResult DragRun::manual(const std::string& file, float shift_at) { return run_car(file, shift_at); }
RunResult DragRun::automatic(const std::string& file) { return run_car(file, 0); }

// Every early return leaves loaded false, which callers must check before they read the figures.
StripResult run_drag_strip() {
    StripResult out;
    engine::World world;
    world.set_registry(&game_registry());
    engine::PhysicsSystem physics(world);
    engine::SceneLoader loader(world, game_registry(), test::game_content());
    engine::SilentAudioDevice audio(world);
    load_sounds(loader, audio);
    auto list = engine::SceneManager::read_scene_list(loader, out.error);
    if (!list) return out;
    engine::SceneManager scenes(world, loader, std::move(*list));
    if (!scenes.load_now("DragStrip", out.error)) return out;
    engine::GameObject* player = world.find("PlayerCar");
    engine::GameObject* opponent = world.find("OpponentCar");
    if (!player || !opponent) {
        out.error = "DragStrip has no PlayerCar and OpponentCar";
        return out;
    }
    engine::GameObject& holder = world.create("GameManager");
    holder.set_active(false);
    auto& director = holder.add_component<GameManager>();
    director.initialEnginePower = 1;
    GameManager::GM = &director;

    // Before the start the wheels feel nothing and the cars rest on their bodies; the race
    // switches them on.
    GameManager::Update_Meter = true;
    // The player's car shifts at pitch 0.8; the 0 leaves the opponent to its automatic gearbox.
    Racer mine(*player, 0.8f), theirs(*opponent, 0);
    if (!mine.complete() || !theirs.complete()) {
        out.error = "a DragStrip car lacks a part the run needs";
        return out;
    }
    for (int i = 0; i < 50; ++i) world.step(dt);
    out.loaded = true;
    out.start_gap = std::fabs(opponent->transform().position().x - player->transform().position().x);
    if (engine::GameObject* finish = world.find("Finish"))
        out.finish_distance = finish->transform().position().z - player->transform().position().z;
    mine.release();
    theirs.release();
    // Both cars share each world step, and the loop runs until the later one finishes or time is
    // up, so lane_gap is measured at that moment.
    for (int i = 0; i < int(max_seconds / dt) && !(mine.result().finished && theirs.result().finished); ++i) {
        world.step(dt);
        mine.after_step();
        theirs.after_step();
    }
    out.lane_gap = std::fabs(opponent->transform().position().x - player->transform().position().x);
    out.player = mine.result();
    out.opponent = theirs.result();
    // The recorder's figures are copied out here because the director and the cars are destroyed
    // just below.
    if (auto* recorder = opponent->get_component<game::AI_Controller>()) {
        out.recorded_time = director.opponentValues.race_Time;
        out.recorded_top_speed = recorder->topSpeed;
    }
    world.destroy_scene_objects();
    reset_race_statics();
    return out;
}

}  // namespace content_test
