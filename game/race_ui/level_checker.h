#pragma once
// LevelChecker: the level selection's locks. Each time its object is activated, the buttons of
// the levels up to "LevelsUnlocked" take touches and show no lock; the others are locked.

#include "engine/core/component.h"

#include <vector>

namespace game {

class LevelChecker : public engine::Component {
public:
    static constexpr std::string_view class_name = "LevelChecker";
    static void describe(engine::ClassBuilder<LevelChecker>& c) {
        c.field("Levels", &LevelChecker::Levels).field("Levels_Lock", &LevelChecker::Levels_Lock);
    }

    std::vector<engine::Ref<engine::GameObject>> Levels;       // the level buttons, each with an Image
    std::vector<engine::Ref<engine::GameObject>> Levels_Lock;  // their lock overlays, same order

protected:
    void on_activate() override;
};

}  // namespace game
