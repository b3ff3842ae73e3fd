#pragma once
// A flat road with the game's classes, and drag runs of the content's cars on it: the
// race director's part (start, boosts, verdict flags) played by the harness, the player's
// hands through Car_Inputs_Custom.

#include "engine/audio/audio_device.h"
#include "engine/core/class_info.h"
#include "engine/core/world.h"
#include "engine/math/vec.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene_loader.h"

#include <array>
#include <string>

namespace game {
class GameManager;
}

namespace content_test {

// "prefabs/cars/car3.json" or "prefabs/cars/opponent3.json".
std::string car_file(int index, bool opponent);

// The classes the game registers, once per process.
const engine::ClassRegistry& game_registry();

// Clears the race blackboard the runs use.
void reset_race_statics();

// A world with physics, the game's classes, a 1.4 km road along +z from z = -50 and a race
// director whose engine power to return to after a boost is 1. The race runs: wheels feel
// the road.
class Track {
public:
    Track();
    ~Track();
    Track(const Track&) = delete;
    Track& operator=(const Track&) = delete;

    // Builds a car prefab at `at` (the car's root); null, with the test failed, if it does not load.
    engine::GameObject* spawn(const std::string& file, engine::Vec3 at);
    void step();
    engine::World& world() { return world_; }
    engine::SceneLoader& loader() { return loader_; }

private:
    engine::World world_;
    engine::PhysicsSystem physics_{world_};
    engine::SceneLoader loader_;
    engine::SilentAudioDevice audio_{world_};
    game::GameManager* director_ = nullptr;
};

// The content's sound clips, so that the cars' engine sounds play (silently) as in the game.
void load_sounds(engine::SceneLoader& loader, engine::AudioDevice& audio);

struct Verdicts {
    int early = 0, perfect = 0, late = 0;
};

struct RunResult {
    bool finished = false;  // reached 400 m within the time allowed
    float time_400 = 0;     // s from the release
    float top_speed = 0;    // m/s up to the line
    Verdicts verdicts;
    // Seconds with the engine pitch inside 0.7..0.85 (not shifting), per forward gear.
    std::array<float, 5> window{};
    float boost_left = 0;       // the vehicle's boost reserve at the line
    int boost_empty_ticks = 0;  // physics ticks with the boost input on and the reserve empty
};

class DragRun {
public:
    // The player's car from a perfect launch, shifting up when the engine pitch reaches
    // `shift_at` (four up-shifts, as the race director accepts them).
    static RunResult manual(const std::string& file, float shift_at);
    // An opponent's car with its accelerator held and its automatic gearbox.
    static RunResult automatic(const std::string& file);
};

// The DragStrip scene: its player car driven with perfect shifts (at pitch 0.8), its opponent
// driven by its own follow driver and recorded by its AI_Controller.
struct StripResult {
    bool loaded = false;
    std::string error;
    RunResult player, opponent;
    float start_gap = 0;        // m between the cars' lanes at the start
    float finish_distance = 0;  // m from the player's car to the finish marker at the start
    float lane_gap = 0;   // m between them when the later one crosses 400 m
    float recorded_time = 0, recorded_top_speed = 0;  // the opponent's AI_Controller
};
StripResult run_drag_strip();

}  // namespace content_test
