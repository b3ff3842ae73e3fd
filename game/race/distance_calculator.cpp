/*
 * Compares how far each car has come with the distance it had to the finish at the start, and
 * turns the two shares into bar fills and a place label. The cars and starting distances arrive
 * from GameManager::_Wait, the finish and bars are looked up in on_start, and on_physics does
 * nothing until the race clock runs.
 */
#include "game/race/distance_calculator.h"

#include "engine/math/mathf.h"
#include "engine/math/vec.h"
#include "game/fx/null_safe.h"
#include "game/race/game_manager.h"
#include "game/race/trigger_system.h"
#include "game/race_ui/ui_controller.h"

namespace game {

void Distance_Calculator::describe(engine::ClassBuilder<Distance_Calculator>& c) {
    c.field("PlayerCar", &Distance_Calculator::PlayerCar)
        .field("EnemyCar", &Distance_Calculator::EnemyCar)
        .field("Player_TotalDistance", &Distance_Calculator::Player_TotalDistance)
        .field("Enemy_TotalDistance", &Distance_Calculator::Enemy_TotalDistance)
        .field("Player_CurrentDistance", &Distance_Calculator::Player_CurrentDistance)
        .field("Enemy_CurrentDistance", &Distance_Calculator::Enemy_CurrentDistance);
}

void Distance_Calculator::on_start() {
    GM = get_component<GameManager>();
    if (!GM) {
        report_missing(*this, "GameManager on its own object");
        return;
    }
    Destination = GM->Destination;
    if (const UIController* ui = UIController::UC.get()) {
        PlayerDistanceUI = ui->Player_Distance;
        EnemyDistanceUI = ui->Enemy_Distance;
        if (!PlayerDistanceUI) report_missing(*ui, "Player_Distance");
        if (!EnemyDistanceUI && !GM->isToturial) report_missing(*ui, "Enemy_Distance");
    }
}

void Distance_Calculator::on_physics() {
    if (!TriggerSystem::Timer || GameManager::GameOver || !GM || !PlayerCar || !Destination) return;
    const engine::Vec3 finish = Destination->transform().position();
    // Read anew each tick because the director clears isToturial when it shows the gear hint. With
    // no EnemyCar given, opponent stays false even then.
    const bool tutorial = GM->isToturial;
    const bool opponent = !tutorial && EnemyCar;

    Player_CurrentDistance = engine::distance(PlayerCar->transform().position(), finish);
    if (opponent) Enemy_CurrentDistance = engine::distance(EnemyCar->transform().position(), finish);

    // Kept within 0..1 like the bars themselves, so that two full bars tie.
    const float player_fill = engine::clamp01(1 - Player_CurrentDistance / Player_TotalDistance);
    // A rival that started 400 away and has 100 left gets 0.75, and one pushed back behind its
    // start gets 0. Without a rival the fill is 0, so the player leads after any progress.
    const float enemy_fill = opponent ? engine::clamp01(1 - Enemy_CurrentDistance / Enemy_TotalDistance) : 0.0f;
    if (PlayerDistanceUI) PlayerDistanceUI->set_fill_amount(player_fill);
    if (opponent && EnemyDistanceUI) EnemyDistanceUI->set_fill_amount(enemy_fill);

    if (tutorial) return;
    const UIController* ui = UIController::UC.get();
    if (!ui) return;
    const bool ahead = player_fill > enemy_fill;
    set_text(ui->Txt_Position, ahead ? "1" : "2");
    set_text(ui->Txt_Suffix, ahead ? "st" : "nd");
}

}  // namespace game
