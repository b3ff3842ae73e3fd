#pragma once
// GameEndValues: the results panel. When it is switched on it shows the player's record and
// the level's best time (storing a new best); the opponent's time and top speed follow live,
// since the opponent may still be driving.

#include "engine/core/component.h"
#include "engine/ui/text.h"
#include "game/race_ui/racer_info.h"

#include <string>

namespace game {

class GameEndValues : public engine::Component {
public:
    static constexpr std::string_view class_name = "GameEndValues";
    static void describe(engine::ClassBuilder<GameEndValues>& c);

    // "SS : CC": the race clock text.
    std::string FormatTime(float time) const;

    racerInfo playerInfo;
    racerInfo opponentInfo;
    engine::Ref<engine::Text> best_Record;

protected:
    void on_activate() override;
    void on_frame() override;
};

}  // namespace game
