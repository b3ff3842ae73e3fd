/*
 * Stateless helpers between the menu scripts and the engine. Those that need a service or the
 * preference store look it up in the caller's world at the time of the call, so no pointer is kept
 * between calls. The caller is passed in for that lookup and to identify itself in log lines. When
 * something is missing the call does nothing or falls back to a default, and no return value tells
 * the caller so.
 */
#include "game/frontend/menu_support.h"

#include "engine/core/external_pages.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/button.h"
#include "game/progress/pref_keys.h"
#include "sdk/analytics/analytics.h"
#include "sdk/tween/panel_tween.h"

namespace game::menu {

namespace {

std::string who(const engine::Component& caller) {
    return std::string(caller.info().name) + " on '" + engine::path_of(caller.game_object()) + "'";
}

// Returns null after logging, so the loaders only have to skip the load. The scene text serves the
// log alone; a load by build index passes it as, for example, "#3".
engine::SceneManager* scene_manager(const engine::Component& caller, std::string_view scene) {
    auto* manager = caller.world().service<engine::SceneManager>();
    if (!manager) engine::log::error("{}: no scene manager to load scene \"{}\"", who(caller), scene);
    return manager;
}

}  // namespace

void set_active(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->set_active(active);
}

void set_interactable(const engine::Ref<engine::GameObject>& object, bool interactable) {
    if (auto* button = object ? object->get_component<engine::Button>() : nullptr) button->interactable = interactable;
}

// A toggle has no target state: the outcome depends on how many came before, so one call too many
// or too few inverts the later ones. The field text only names the caller's reference in the log.
void toggle_tween(const engine::Ref<engine::GameObject>& panel, const engine::Component& caller,
                  std::string_view field) {
    auto* tween = panel ? panel->get_component<sdk::PanelTween>() : nullptr;
    if (tween)
        tween->toggle();
    else
        engine::log::error("{}: {} has no PanelTween to toggle", who(caller), field);
}

void track(const engine::Component& caller, std::string_view category, std::string_view action,
           std::string_view label) {
    // Without the service the event is dropped with no log line.
    if (auto* analytics = caller.world().service<sdk::Analytics>()) analytics->track_event(category, action, label);
}

void open_page(const engine::Component& caller, const std::string& url, std::string_view what) {
    auto* pages = caller.world().service<engine::ExternalPages>();
    if (!pages) {
        engine::log::info("{}: no page service to open the {} page", who(caller), what);
        return;
    }
    // Stops here so that the page service is not handed an empty address.
    if (url.empty()) {
        engine::log::info("{}: the {} page has no address", who(caller), what);
        return;
    }
    pages->open(url);
}

void load_scene(const engine::Component& caller, const std::string& name) {
    if (auto* manager = scene_manager(caller, name)) manager->load(name);
}

void load_scene(const engine::Component& caller, int build_index) {
    if (auto* manager = scene_manager(caller, "#" + std::to_string(build_index))) manager->load(build_index);
}

void load_scene_async(const engine::Component& caller, const std::string& name) {
    if (auto* manager = scene_manager(caller, name)) manager->load_async(name);
}

int levels_unlocked(const engine::Component& caller, int default_value) {
    const engine::PrefStore* prefs = caller.world().prefs();
    // The default serves twice: as the answer without a store, and as the fallback given to the
    // store's own lookup.
    return prefs ? prefs->get_int(keys::LevelsUnlocked, default_value) : default_value;
}

}  // namespace game::menu
