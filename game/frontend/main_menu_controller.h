#pragma once
// MainMenuController: the menu scene's screen flow, and the menu choices that outlive it.

#include "engine/core/component.h"

#include <string>

namespace game {

class MainMenuController : public engine::Component {
public:
    static constexpr std::string_view class_name = "MainMenuController";
    static void describe(engine::ClassBuilder<MainMenuController>& c) {
        c.static_field("MMC", &MMC)
            .static_field("language_id", &language_id)
            .static_field("DirectLS", &DirectLS)
            .static_field("isSecondLoad", &isSecondLoad)
            .static_field("opponentName", &opponentName)
            .static_field("currentLevel", &currentLevel);
    }

    static inline engine::Ref<MainMenuController> MMC;
    static inline int language_id = 0;          // 0 English, 1 Arabic; for the process only
    static inline bool DirectLS = false;        // one-shot: the next menu load opens car selection
    static inline bool isSecondLoad = false;    // the long start-up sequence has played
    static inline std::string opponentName;     // display name of the chosen rival
    static inline int currentLevel = 0;         // level last started from rival selection
};

}  // namespace game
