#pragma once
// Small operations the menu scripts share: switching optional objects, the fade toggle, menu
// analytics, outside pages and scene loads. Each logs one line naming its caller when the
// piece it needs is missing, and carries on.

#include "engine/core/game_object.h"
#include "engine/core/ref.h"

#include <string>
#include <string_view>

namespace game::menu {

// Nothing happens for an unset reference.
void set_active(const engine::Ref<engine::GameObject>& object, bool active);

// The Button on the object takes input or not; nothing happens without one.
void set_interactable(const engine::Ref<engine::GameObject>& object, bool interactable);

// Toggles the PanelTween on `panel` (the fade, a pop-up's animation).
void toggle_tween(const engine::Ref<engine::GameObject>& panel, const engine::Component& caller,
                  std::string_view field);

// A tracked analytics event, when the world has the analytics service.
void track(const engine::Component& caller, std::string_view category, std::string_view action,
           std::string_view label);

// Opens an outside page through the world's ExternalPages service.
void open_page(const engine::Component& caller, const std::string& url, std::string_view what);

// Loads a scene by name at the end of the frame, or in the background.
void load_scene(const engine::Component& caller, const std::string& name);
void load_scene(const engine::Component& caller, int build_index);
void load_scene_async(const engine::Component& caller, const std::string& name);

// The number read from "LevelsUnlocked" (1 when there is no store).
int levels_unlocked(const engine::Component& caller, int default_value = 1);

}  // namespace game::menu
