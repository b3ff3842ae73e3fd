#pragma once
// Motor: the base of every engine model. It holds the state engine models share, decides
// each physics tick whether the car is boosting, and in its frame tick moves the engine
// sound towards the engine pitch and lets the boost particles follow the boosting flag.
// An engine model derives from it, runs on_physics() first in its physics tick and
// on_frame() last in its frame tick, and computes `engine_pitch` in between.
//
// The vehicle is found on the motor's object or an ancestor (the car).

#include "engine/core/component.h"
#include "engine/math/curve.h"

#include <vector>

namespace vehicle {

class Vehicle;

// The engine sound's state. Until there is an audio source to drive, this holds what it
// would be told: `present` stands for the source being there.
struct EngineSound {
    bool present = true;
    float min_pitch = 0.6f;  // at engine pitch 0
    float max_pitch = 1.8f;  // at engine pitch 1
    float response = 8;      // per second: how fast pitch and volume follow
    float pitch = 0;
    float volume = 0;

    static void describe(engine::StructBuilder<EngineSound>& s) {
        s.field("present", &EngineSound::present)
            .field("min_pitch", &EngineSound::min_pitch)
            .field("max_pitch", &EngineSound::max_pitch)
            .field("response", &EngineSound::response);
    }
};

class Motor : public engine::Component {
public:
    // The base's scene fields, for a derived class's describe().
    template <class T>
    static void describe_motor(engine::ClassBuilder<T>& c);

    // Scene fields.
    bool engine_on = true;
    float power = 1;  // torque demand at full input; launches and boosts change it
    engine::Curve input_curve = engine::Curve::ease_in_out(0, 0, 1, 1);
    engine::Curve boost_power_curve = engine::Curve::ease_in_out(0, 0.1f, 50, 0.2f);  // over forward m/s
    std::vector<engine::Ref<engine::GameObject>> boost_particles;  // active = playing
    float health = 1;  // 0 to 1
    EngineSound engine_sound;

    // State.
    float actual_input = 0;  // the input curve's output, signed
    float engine_pitch = 0;  // engine speed as a fraction of the top, as heard
    float pitch_factor = 1;
    float air_pitch = 1;

    bool boosting() const { return boosting_; }
    Vehicle* vehicle() const { return vehicle_.get(); }
    // The motor's object's parent is tagged "AI" (the opponent's car).
    bool on_opponent() const;

protected:
    Motor() = default;

    void on_start() override;
    void on_physics() override;
    void on_frame() override;

private:
    engine::Ref<Vehicle> vehicle_;
    bool boosting_ = false;
    bool boost_released_ = true;  // boosting may start again only after the input was let go
};

template <class T>
void Motor::describe_motor(engine::ClassBuilder<T>& c) {
    c.template field<bool>("engine_on", &T::engine_on)
        .template field<float>("power", &T::power)
        .template field<engine::Curve>("input_curve", &T::input_curve)
        .template field<engine::Curve>("boost_power_curve", &T::boost_power_curve)
        .template field<std::vector<engine::Ref<engine::GameObject>>>("boost_particles", &T::boost_particles)
        .template field<float>("health", &T::health)
        .template field<EngineSound>("engine_sound", &T::engine_sound)
        .template field<float>("engine_pitch", &T::engine_pitch);
}

}  // namespace vehicle
