#pragma once
// TriggerSystem: the finish line. Every car that enters it is braked to a stop and switches
// the line's scene objects; the player's first crossing stops the race clock and decides the
// race: won when the opponent has not crossed before (in the tutorial, the tutorial ends).
// Its static `Timer` is the race clock's run switch.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"

#include <vector>

namespace game {

class GameManager;

class TriggerSystem : public engine::Component {
public:
    static constexpr std::string_view class_name = "TriggerSystem";
    static void describe(engine::ClassBuilder<TriggerSystem>& c);

    static inline bool Timer = false;  // the race clock runs

    // The outcome, from whether the opponent crossed first; `col` does not change it.
    void Award_Winner(engine::GameObject* col);

    // Brakes the crossing car: its drag steps up 0..19, one step every 0.75 s.
    engine::Routine IncreaseDrag(engine::Ref<engine::GameObject> car);
    engine::Routine Toturial_End();

    std::vector<engine::Ref<engine::GameObject>> ObjectsToActivate;
    std::vector<engine::Ref<engine::GameObject>> ObjectsToDeactivate;
    bool isToturial = false;
    engine::Ref<GameManager> GM;  // starts the tutorial ending

protected:
    void on_start() override;
    void on_trigger_enter(engine::Collider& other) override;
};

}  // namespace game
