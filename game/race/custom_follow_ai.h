#pragma once
// CustomFollowAI: the follow driver aimed at the race target, GameManager::_target, which
// every such driver shares and moves on when it reaches a waypoint marker.

#include "game/race/game_manager.h"
#include "vehicle/ai/follow_driver.h"

namespace game {

class CustomFollowAI : public vehicle::FollowDriver {
public:
    static constexpr std::string_view class_name = "CustomFollowAI";
    static void describe(engine::ClassBuilder<CustomFollowAI>& c) { describe_common(c); }

protected:
    engine::GameObject* current_target() const override { return GameManager::_target.get(); }
    void set_current_target(engine::GameObject* next) override { GameManager::_target = next; }
};

}  // namespace game
