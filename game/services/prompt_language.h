#pragma once
// The prompts outlive the menu that switches the language, so they choose their pictures each
// time they open: sprite "X" in English, "X.ar" in Arabic.

#include "engine/core/ref.h"
#include "engine/ui/image.h"

#include <vector>

namespace game {

void show_in_menu_language(const std::vector<engine::Ref<engine::Image>>& images);

}  // namespace game
