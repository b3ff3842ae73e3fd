#pragma once
// TutorialArtwork: puts the tutorial's hint pictures into the chosen language when it is
// created. Each image names its English sprite in the scene; in Arabic it shows the same
// sprite's Arabic picture ("<sprite>.ar"), so the two can never drift apart.

#include "engine/core/component.h"
#include "engine/ui/image.h"

#include <vector>

namespace game {

class TutorialArtwork final : public engine::Component {
public:
    static constexpr std::string_view class_name = "TutorialArtwork";
    static void describe(engine::ClassBuilder<TutorialArtwork>& c);

    std::vector<engine::Ref<engine::Image>> images;

protected:
    void on_create() override;
};

}  // namespace game
