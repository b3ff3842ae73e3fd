/*
 * Runs a carousel of cards from two positions between 0 and 1: the scroll bar's value, which
 * decides the centred card, and the target k, which the step buttons move. Each frame eases the
 * bar and k towards card centres, scales the cards, and passes the centred card to transitionDone
 * when inTransition is set. That hook opens the card's details and updates the roster, the rival's
 * name and the play button. on_start must come first, since it computes the ScrollSteps that the
 * position arithmetic rests on.
 */
#include "game/frontend/slider_menu.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/math/mathf.h"
#include "game/frontend/main_menu_controller.h"
#include "game/frontend/menu_support.h"
#include "game/frontend/new_leader_board.h"
#include "game/frontend/select_opponent.h"
#include "game/fx/auto_type.h"

#include <algorithm>

namespace game {

namespace {

constexpr std::size_t detail_panel_child = 2;

// Cards scale in x and y; their z scale goes to 0, as a flat card's does.
void scale_toward(engine::GameObject& card, float target, float factor) {
    // Moves the scale by a share of the remaining distance, so repeated calls approach the target
    // with ever smaller steps. From 1 towards 1.5 with factor 0.1, the first call gives 1.05 and
    // the second 1.095.
    engine::Vec3& s = card.transform().local_scale;
    s = {engine::lerp(s.x, target, factor), engine::lerp(s.y, target, factor), 0};
}

void show_details(const engine::Ref<engine::GameObject>& card, bool shown) {
    if (card && card->children().size() > detail_panel_child) card->children()[detail_panel_child]->set_active(shown);
}

}  // namespace

void SliderMenu::describe(engine::ClassBuilder<SliderMenu>& c) {
    c.field("YourCanvas", &SliderMenu::YourCanvas)
        .field("SlidesInView", &SliderMenu::SlidesInView)
        .field("sO", &SliderMenu::sO)
        .field("newLeaderBoard", &SliderMenu::newLeaderBoard).required()
        .field("Enable_Show_ScrollBar", &SliderMenu::Enable_Show_ScrollBar)
        .field("HorizontalScrollBar", &SliderMenu::HorizontalScrollBar).required()
        .field("ShowButtons", &SliderMenu::ShowButtons)
        .field("ButtonSprite", &SliderMenu::ButtonSprite)
        .field("k", &SliderMenu::k)
        .field("ButtonClicked", &SliderMenu::ButtonClicked)
        .field("Background", &SliderMenu::Background)
        .field("ScrollContent", &SliderMenu::ScrollContent).required()
        .field("LevelThumbnails", &SliderMenu::LevelThumbnails)
        .field("SlidesNamePrefix", &SliderMenu::SlidesNamePrefix)
        .field("Element_Width", &SliderMenu::Element_Width)
        .field("Element_Height", &SliderMenu::Element_Height)
        .field("Element_Margin", &SliderMenu::Element_Margin)
        .field("Element_Scale", &SliderMenu::Element_Scale)
        .field("Transition_In", &SliderMenu::Transition_In)
        .field("Transition_Out", &SliderMenu::Transition_Out)
        .field("PreviousSlideColor", &SliderMenu::PreviousSlideColor)
        .field("ActiveSlideColor", &SliderMenu::ActiveSlideColor)
        .field("NextSlideColor", &SliderMenu::NextSlideColor)
        .field("DesktopPlatform", &SliderMenu::DesktopPlatform)
        .field("n", &SliderMenu::n)
        .field("ScrollSteps", &SliderMenu::ScrollSteps)
        .field("leaderboard", &SliderMenu::leaderboard).required()
        .field("inTransition", &SliderMenu::inTransition)
        .method("NextButton", &SliderMenu::NextButton)
        .method("PreviousButton", &SliderMenu::PreviousButton)
        .method("ContentDrag", &SliderMenu::ContentDrag)
        .method("showNext", &SliderMenu::showNext)
        .method("transitionDone", &SliderMenu::transitionDone);
}

// ---- Set-up and the opening position --------------------------------------------------------

void SliderMenu::on_start() {
    const int cards = int(LevelThumbnails.size());
    // The content is two card slots wider than the cards need. Five cards 300 wide with margins of
    // 10 give 320 x 7 = 2240.
    ScrollContent->set_size({(Element_Width + 2 * Element_Margin) * float(cards + 2), Element_Height});
    n = float(cards - 1);
    if (cards < 2) {
        // The steps divide by the number of cards - 1: one step then covers the whole bar.
        engine::log::error("SliderMenu on '{}': {} cards; the carousel needs at least two",
                           engine::path_of(game_object()), cards);
        ScrollSteps = 1;
    } else {
        ScrollSteps = 1 / n;
    }
    typewriters_.clear();
    for (const auto& card : LevelThumbnails) {
        // An entry is added even for an unset card, so that the index here stays the card's index
        // in LevelThumbnails.
        auto& found = typewriters_.emplace_back();
        if (card)
            for (AutoType_Org* typing : card->get_components_in_children<AutoType_Org>(true)) found.emplace_back(typing);
    }
    // Comes after ScrollSteps is set, because the opening position is reached through NextButton,
    // which adds that step to k.
    showNext();
}

// The rival after the level last started, never beyond the highest open level.
void SliderMenu::showNext() {
    const int unlocked = menu::levels_unlocked(*this);
    // With currentLevel 2 and three levels unlocked this takes 2 steps, to card 2, the rival of
    // level 3. With only two unlocked it takes 1 step. A result of 0 or less leaves k where it is.
    const int steps = std::min(MainMenuController::currentLevel, unlocked - 1);
    for (int i = 0; i < steps; ++i) NextButton();
}

void SliderMenu::NextButton() {
    // The clamp makes a step past the last card stay on it. With five cards the step is 0.25, so k
    // goes from 0.25 to 0.5.
    k = engine::clamp01(k + ScrollSteps);
    ButtonClicked = true;
}

void SliderMenu::PreviousButton() {
    k = engine::clamp01(k - ScrollSteps);
    ButtonClicked = true;
}

void SliderMenu::ContentDrag() {
    ButtonClicked = false;
    // k follows the bar during a drag, so the next button press steps from where the finger left
    // the carousel rather than from the old target.
    k = engine::clamp01(bar());
}

std::optional<int> SliderMenu::card_at(float position) const {
    for (int i = 0; i < int(LevelThumbnails.size()); ++i) {
        // With five cards, card 2 holds positions above 0.375 up to 0.625. The exclusive lower
        // bound gives a boundary value to one card only, and card 0 still holds position 0 because
        // its lower bound is negative.
        const float low = ScrollSteps * (float(i) - 0.5f);
        const float high = engine::clamp01(ScrollSteps * (float(i) + 0.5f));
        if (position > low && position <= high) return i;
    }
    return std::nullopt;
}

// ---- Frame tick -----------------------------------------------------------------------------

void SliderMenu::on_frame() {
    HorizontalScrollBar->game_object().set_active(Enable_Show_ScrollBar);
    if (!DesktopPlatform && !finger_down())
        if (const auto card = card_at(bar())) set_bar(engine::lerp(bar(), ScrollSteps * float(*card), ease));
    // Pulls k onto a card centre after a drag has left it between two. With centres 0.25 apart, k
    // at 0.3 moves to 0.295 and onwards to 0.25.
    if (const auto card = card_at(k)) k = engine::lerp(k, ScrollSteps * float(*card), ease);
    // The bar is read again because the snap above may have moved it into another card's range.
    if (const auto card = card_at(bar())) {
        if (inTransition) {
            transitionDone(*card);
            inTransition = false;
        }
        scale_cards(*card);
    }
    // Must stay after the snap, which pulls the bar back to the nearest card in the same frame.
    // For a move of one card the two pulls balance at 1 / (2 - ease), about 0.53 of the way, just
    // past the halfway boundary where the snap changes sides. In the opposite order they would
    // balance at about 0.47 and the bar would never reach the next card.
    if (ButtonClicked) {
        set_bar(engine::lerp(bar(), k, ease));
        // Makes the hook due again on the next frame, so cards passed on the way are selected in
        // turn while the buttons drive.
        inTransition = true;
    }
}

void SliderMenu::scale_cards(int centred) {
    for (int i = 0; i < int(LevelThumbnails.size()); ++i) {
        engine::GameObject* card = LevelThumbnails[std::size_t(i)].get();
        if (!card) continue;
        if (i == centred) {
            scale_toward(*card, Element_Scale, Transition_In);
            // Moves the card to the end of its siblings. Cards are identified by their place in
            // LevelThumbnails, so this reordering does not change which rival a card stands for.
            card->set_sibling_index(int(card->parent() ? card->parent()->children().size() : 0));
        } else {
            scale_toward(*card, 1, Transition_Out);
        }
    }
}

// ---- Selection hook -------------------------------------------------------------------------

void SliderMenu::transitionDone(int current) {
    if (current < 0 || current >= int(LevelThumbnails.size()) || !LevelThumbnails[std::size_t(current)]) {
        engine::log::error("SliderMenu on '{}': no card {} to select", engine::path_of(game_object()), current);
        return;
    }
    // Ends the repeated calls early while the same card stays centred. A card without typewriter
    // texts never passes this test and goes through the whole selection on each call.
    if (showing_details(current)) return;
    for (int i = 0; i < int(LevelThumbnails.size()); ++i)
        if (i != current) show_details(LevelThumbnails[std::size_t(i)], false);
    show_details(LevelThumbnails[std::size_t(current)], true);
    leaderboard->setCurrentReferences(current);
    if (sO) {
        // Cards count from 0 and levels from 1, so card 2 sets level 3. checkLeaderOpen takes the
        // card number unshifted.
        sO->current = current + 1;
        newLeaderBoard->checkLeaderOpen(current);
    }
}

// A card already showing its details is typing (or has typed) them: an enabled typewriter on an
// active object of the card.
bool SliderMenu::showing_details(int card) const {
    if (card >= int(typewriters_.size())) return false;
    for (const auto& typing : typewriters_[std::size_t(card)])
        if (typing && typing->enabled() && typing->game_object().active_in_hierarchy()) return true;
    return false;
}

float SliderMenu::bar() const { return HorizontalScrollBar->value(); }

void SliderMenu::set_bar(float value) { HorizontalScrollBar->set_value(value); }

bool SliderMenu::finger_down() const {
    const engine::Input& input = world().input();
    return input.pointer_held || !input.touches.empty();
}

}  // namespace game
