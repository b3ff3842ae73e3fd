#pragma once
// LanguageManager: the menu scene's first-start language panel. Each time the manager is created
// it selects English and hides the panel; a selection shows Splash.

#include "engine/core/component.h"

namespace game {

class LanguageManager : public engine::Component {
public:
    static constexpr std::string_view class_name = "LanguageManager";
    static void describe(engine::ClassBuilder<LanguageManager>& c);

    static inline bool showpanel = true;  // no language selected yet in this process

    void LanguageSelect(int language);

    engine::Ref<engine::GameObject> Splash;
    engine::Ref<engine::GameObject> LanguagePanel;

protected:
    void on_create() override;

private:
    void apply_to_menu();
};

}  // namespace game
