#pragma once
// SliderMenu: the rival carousel. The scroll bar's value (0..1) is the carousel position and
// card i sits at ScrollSteps x i. The step buttons set a target `k` that the bar eases to; a
// drag hands the bar to the finger, and once the finger is lifted the bar eases onto the
// nearest card. The centred card grows, draws on top and shows its detail panel (child 2),
// and the roster and the play button hear which rival it is.

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scrollbar.h"

#include <optional>
#include <string>
#include <vector>

namespace game {

class New_LeaderBoard;
class selectOpponent;
class AutoType_Org;

class SliderMenu : public engine::Component {
public:
    static constexpr std::string_view class_name = "SliderMenu";
    static void describe(engine::ClassBuilder<SliderMenu>& c);

    static constexpr float ease = 0.1f;  // share of the remaining distance moved per frame

    void NextButton();
    void PreviousButton();
    void ContentDrag();       // bound to the scrolled content's drag
    void showNext();          // the opening position; once, before the first tick
    void transitionDone(int current);  // the selection hook for card `current`

    // The card whose range (ScrollSteps x (i - 0.5), exclusive, to ScrollSteps x (i + 0.5)
    // clamped to 0..1, inclusive) holds `position`; none outside 0..1.
    std::optional<int> card_at(float position) const;

    // Scene fields, in declared order (the ones marked unused are held for the scene).
    engine::Ref<engine::Canvas> YourCanvas;  // unused
    int SlidesInView = 0;                    // unused
    engine::Ref<selectOpponent> sO;          // the play button; optional
    engine::Ref<New_LeaderBoard> newLeaderBoard;
    bool Enable_Show_ScrollBar = false;
    engine::Ref<engine::Scrollbar> HorizontalScrollBar;
    bool ShowButtons = false;                // unused
    std::string ButtonSprite;                // unused
    float k = 0;                             // target position
    bool ButtonClicked = false;              // the step buttons drive the bar
    std::string Background;                  // unused
    engine::Ref<engine::RectTransform> ScrollContent;
    std::vector<engine::Ref<engine::GameObject>> LevelThumbnails;  // the cards
    std::string SlidesNamePrefix = "Button 0";  // unused
    float Element_Width = 0, Element_Height = 0, Element_Margin = 0;
    float Element_Scale = 1;
    float Transition_In = 0, Transition_Out = 0;
    engine::Color PreviousSlideColor{1, 1, 1, 255}, ActiveSlideColor{1, 1, 1, 255}, NextSlideColor{1, 1, 1, 255};  // unused
    bool DesktopPlatform = false;            // the bar is never snapped
    float n = 0;                             // cards - 1
    float ScrollSteps = 0;                   // 1 / (cards - 1)
    engine::Ref<New_LeaderBoard> leaderboard;
    bool inTransition = true;                // the hook is due

protected:
    void on_start() override;
    void on_frame() override;

private:
    float bar() const;
    void set_bar(float value);
    void scale_cards(int centred);
    bool finger_down() const;
    bool showing_details(int card) const;

    // Each card's typewriter texts, found once: the hook runs every frame while the buttons drive.
    std::vector<std::vector<engine::Ref<AutoType_Org>>> typewriters_;
};

}  // namespace game
