#include "game/services/ads_manager.h"

#include "engine/core/singleton.h"
#include "engine/log/log.h"
#include "sdk/analytics/analytics.h"

#include <string>

namespace game {

void AdsManager::on_create() { engine::claim_singleton(*this, Instance); }

// Until the ad layer arrives, a request is only noted, so that its moment can be checked: an
// entry {"kind":"ad","operation":...,"placement":...} of the analytics event list. The ad layer
// replaces these two bodies.
void AdsManager::SHOW_INTERTITIAL(int placeHolder) { record("SHOW_INTERTITIAL", placeHolder); }

void AdsManager::SHOW_BANNER(int placeHolder) { record("SHOW_BANNER", placeHolder); }

void AdsManager::record(std::string_view operation, int placeHolder) {
    const std::string_view name = placement_name(placeHolder);
    if (name.empty()) {
        engine::log::error("AdsManager: {} at {}, which is no ad placement", operation, placeHolder);
        return;
    }
    if (auto* analytics = world().service<sdk::Analytics>())
        analytics->record("ad", {{"operation", std::string(operation)}, {"placement", std::string(name)}});
    else
        engine::log::info("AdsManager: {} at {} (no analytics service to note it)", operation, name);
}

}  // namespace game
