#pragma once
// racerInfo: the three labels of one racer on the results panel.

#include "engine/core/codec.h"
#include "engine/ui/text.h"

namespace game {

struct racerInfo {
    engine::Ref<engine::Text> player_Name;
    engine::Ref<engine::Text> race_Time;
    engine::Ref<engine::Text> top_Speed;

    static void describe(engine::StructBuilder<racerInfo>& s) {
        s.field("player_Name", &racerInfo::player_Name)
            .field("race_Time", &racerInfo::race_Time)
            .field("top_Speed", &racerInfo::top_Speed);
    }
};

}  // namespace game
