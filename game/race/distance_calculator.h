#pragma once
// Distance_Calculator: the race's progress bars and the player's place. Each physics tick of
// a running race it fills each car's bar by the share of its distance to the finish already
// covered, and labels the player 1st when ahead on the bars, 2nd otherwise (a tie too). The
// bars freeze once the player has crossed the line.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/image.h"

namespace game {

class GameManager;

class Distance_Calculator : public engine::Component {
public:
    static constexpr std::string_view class_name = "Distance_Calculator";
    static void describe(engine::ClassBuilder<Distance_Calculator>& c);

    engine::Ref<GameManager> GM;  // the race director on the same object
    // Given by the race director during the intro.
    engine::Ref<engine::GameObject> PlayerCar, EnemyCar;
    float Player_TotalDistance = 0, Enemy_TotalDistance = 0;
    // Found before the first frame tick: the director's finish point, the UI's bars.
    engine::Ref<engine::GameObject> Destination;
    engine::Ref<engine::Image> PlayerDistanceUI, EnemyDistanceUI;
    float Player_CurrentDistance = 0, Enemy_CurrentDistance = 0;

protected:
    void on_start() override;
    void on_physics() override;
};

}  // namespace game
