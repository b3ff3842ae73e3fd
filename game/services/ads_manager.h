#pragma once
// AdsManager: the single ad manager, kept alive across scenes. Callers test Instance first;
// without a manager every ad step is skipped and nothing else changes.

#include "engine/core/component.h"
#include "game/services/ad_placement.h"

#include <string_view>

namespace game {

class AdsManager : public engine::Component {
public:
    static constexpr std::string_view class_name = "AdsManager";
    static void describe(engine::ClassBuilder<AdsManager>& c) {
        c.static_field("Instance", &Instance)
            .method("SHOW_INTERTITIAL", &AdsManager::SHOW_INTERTITIAL)
            .method("SHOW_BANNER", &AdsManager::SHOW_BANNER);
    }

    static inline engine::Ref<AdsManager> Instance;

    // An interstitial at the placement (an AdPlacement value).
    void SHOW_INTERTITIAL(int placeHolder);
    // A fresh banner at the placement, replacing the one shown before.
    void SHOW_BANNER(int placeHolder);

protected:
    void on_create() override;

private:
    void record(std::string_view operation, int placeHolder);
};

}  // namespace game
