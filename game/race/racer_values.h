#pragma once
// The result record of one racer: shown on the results screen.

#include "engine/core/codec.h"

#include <string>

namespace game {

struct racerValues {
    std::string player_Name;
    float race_Time = 0;  // seconds
    float top_Speed = 0;  // speed figure

    static void describe(engine::StructBuilder<racerValues>& s) {
        s.field("player_Name", &racerValues::player_Name)
            .field("race_Time", &racerValues::race_Time)
            .field("top_Speed", &racerValues::top_Speed);
    }
};

}  // namespace game
