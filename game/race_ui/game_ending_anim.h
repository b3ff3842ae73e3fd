#pragma once
// GameEndingAnim: the finish banner. Once its object is first switched on it reveals the win
// or lose picture by its fill, then after a pause hides it and shows the end panel it was
// given in `levelComplete`.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/ui/image.h"

#include <string>
#include <vector>

namespace game {

class GameEndingAnim : public engine::Component {
public:
    static constexpr std::string_view class_name = "GameEndingAnim";
    static void describe(engine::ClassBuilder<GameEndingAnim>& c);

    // The banner picture becomes imagesOfFinish[no]: 0 the win picture, 1 the lose picture.
    void changePic(int no);

    engine::Routine lerpImageFillAmount();
    engine::Routine lerpImage2();

    engine::Ref<engine::Image> textImage;     // revealed by its fill amount
    std::vector<std::string> imagesOfFinish;  // sprite names
    float speed = 1;                          // fill units per second
    float timeTaken = 0;
    bool isLerping = false;
    engine::Ref<engine::GameObject> car, car2;  // decorations
    engine::Ref<engine::GameObject> levelComplete;  // the end panel, set by the race director

protected:
    void on_start() override;
    void on_frame() override;
};

}  // namespace game
