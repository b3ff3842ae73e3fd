#pragma once
// AI_Controller: records the opponent's race time and top speed on the scaled clock while
// it races.

#include "engine/core/component.h"
#include "game/race/racer_values.h"

namespace vehicle {
class Vehicle;
}

namespace game {

class AI_Controller final : public engine::Component {
public:
    static constexpr std::string_view class_name = "AI_Controller";
    static void describe(engine::ClassBuilder<AI_Controller>& c) {
        c.field("raceCompleted", &AI_Controller::raceCompleted)
            .field("totalTime", &AI_Controller::totalTime)
            .field("tireSmoke", &AI_Controller::tireSmoke)
            .field("topSpeed", &AI_Controller::topSpeed)
            .field("startTime", &AI_Controller::startTime);
    }

    vehicle::Vehicle* VP = nullptr;
    bool raceCompleted = true;
    racerValues* aiValues = nullptr;  // the race director's opponentValues
    float topSpeed = 0;
    float currentSpeed = 0;
    float startTime = 0;
    float totalTime = 0;
    engine::Ref<engine::GameObject> tireSmoke;

protected:
    void on_start() override;
    void on_frame() override;

private:
    engine::Ref<engine::Component> values_owner_;  // keeps aiValues honest if the director goes
};

}  // namespace game
