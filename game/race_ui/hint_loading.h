#pragma once
// hintLoading: one loading hint per start of ShowHints, 3 s after the start (real seconds while
// the game is paused), the next in order or a random one.

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/ui/text.h"

#include <string>
#include <vector>

namespace game {

class hintLoading : public engine::Component {
public:
    static constexpr std::string_view class_name = "hintLoading";
    static void describe(engine::ClassBuilder<hintLoading>& c);

    static constexpr float hint_seconds = 3;

    engine::Routine ShowHints();

    std::vector<std::string> hints;
    engine::Ref<engine::Text> hint_text;
    int hintsIndex = 0;
    bool isLinear = false;
};

}  // namespace game
