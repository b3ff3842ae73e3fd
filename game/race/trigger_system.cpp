/*
 * Handles a tagged car entering the trigger: starts its braking, switches the scene objects, then
 * takes the player's or the opponent's branch. The two branches meet in GameManager's AI_Won,
 * which the opponent sets and Award_Winner reads, so the order of crossing decides the race.
 * GameOver guards the player's ending, while braking and object switching happen on every tagged
 * entry. The braking routine runs on over later frames, so it holds a Ref to the body.
 */
#include "game/race/trigger_system.h"

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/fx/null_safe.h"
#include "game/race/ai_controller.h"
#include "game/race/car_inputs_custom.h"
#include "game/race/custom_follow_ai.h"
#include "game/race/game_manager.h"
#include "game/progress/progress.h"
#include "game/race_ui/ui_controller.h"
#include "vehicle/ai/follow_driver.h"

namespace game {

void TriggerSystem::describe(engine::ClassBuilder<TriggerSystem>& c) {
    c.field("ObjectsToActivate", &TriggerSystem::ObjectsToActivate)
        .field("ObjectsToDeactivate", &TriggerSystem::ObjectsToDeactivate)
        .field("isToturial", &TriggerSystem::isToturial)
        .field("GM", &TriggerSystem::GM)
        .routine("Toturial_End", &TriggerSystem::Toturial_End)
        .static_field("Timer", &Timer);
}

void TriggerSystem::on_start() {
    if (isToturial && !GM) report_missing(*this, "GM");
}

void TriggerSystem::on_trigger_enter(engine::Collider& other) {
    engine::GameObject& entered = other.game_object();
    const bool player = entered.compare_tag("Player");
    if (!player && !entered.compare_tag("AI")) return;
    // The tagged collider sits directly under the car's root.
    engine::GameObject& car = entered.parent() ? *entered.parent() : entered;

    start_routine(IncreaseDrag(&car));
    for (const auto& object : ObjectsToActivate) set_active(object, true);
    for (const auto& object : ObjectsToDeactivate) set_active(object, false);

    if (player) {
        // The flag is raised before the ending starts, so another entry by the player can't award
        // the race or end the tutorial a second time.
        if (!GameManager::GameOver) {
            GameManager::GameOver = true;
            if (UIController* ui = UIController::UC.get()) {
                set_active(ui->InGame, false);
                set_active(ui->Meter, false);
            }
            if (isToturial)
                start_routine("Toturial_End");
            else
                Award_Winner(&entered);
        }
        // This runs even when GameOver was already set, so the car's driver and the race clock
        // stop in either case.
        if (auto* driver = car.get_component<CustomFollowAI>()) driver->set_enabled(false);
        Timer = false;
    } else {
        // This counts only if it comes before the player's crossing, because Award_Winner reads it
        // at that moment.
        if (GameManager::GM) GameManager::GM->AI_Won = true;
        if (auto* driver = car.get_component<vehicle::FollowDriver>()) driver->set_enabled(false);
        if (auto* recorder = car.get_component<AI_Controller>()) recorder->raceCompleted = true;
    }
}

void TriggerSystem::Award_Winner(engine::GameObject* /*col*/) {
    GameManager* director = GameManager::GM.get();
    if (!director) {
        engine::log::error("TriggerSystem on '{}': no race director (GameManager.GM) to award",
                           engine::path_of(game_object()));
        return;
    }
    if (!director->AI_Won)
        director->levelComplete(0);
    else
        director->levelFail(0);
}

engine::Routine TriggerSystem::IncreaseDrag(engine::Ref<engine::GameObject> car) {
    engine::Ref<engine::Rigidbody> body = car ? car->get_component<engine::Rigidbody>() : nullptr;
    if (const GameManager* director = GameManager::GM.get()) {
        if (director->TireScreech)
            if (auto* screech = director->TireScreech->get_component<engine::AudioSource>()) screech->play();
        // The marks are left behind the player's car whichever car crossed.
        if (director->Current_Car)
            if (auto* inputs = director->Current_Car->get_component<Car_Inputs_Custom>())
                inputs->start_routine("_tireScreech");
    }
    // Twenty steps of 0.75 s take 15 s. The first sets the drag to 0 and the last leaves it at 19;
    // the body is checked at each step because the car may be gone by then.
    for (int i = 0; i < 20; ++i) {
        if (body) body->set_drag(float(i));
        co_await engine::wait_seconds(0.75f);
    }
}

engine::Routine TriggerSystem::Toturial_End() {
    // finish_tutorial runs before the wait, so it is done even if the routine is cut short during
    // those two seconds.
    if (auto* prefs = world().prefs()) finish_tutorial(*prefs);
    co_await engine::wait_seconds(2);
    if (GM) GM->start_routine("waitForTutorialComplete");
}

}  // namespace game
