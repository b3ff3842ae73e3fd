/*
 * Shows a row of cars, slides it one car at a time and lets the player select or buy the one in
 * view. `CurretIndex` is the shared state: after each change the arrows, select button, price and
 * stat bars are refreshed from it, and `on_frame` then animates the bars. A car is drivable
 * through progress (`Unlocked_Index`) or through a tag set from the saved purchases;
 * `show_drivable` records the outcome in `isLocked`, which selecting and buying both test.
 * `on_create` has to come before `on_start`, which relies on the tags, the unlock count and the
 * status pictures.
 */
#include "game/frontend/car_selection.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/math/mathf.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/frontend/main_menu_controller.h"
#include "game/frontend/menu_support.h"
#include "game/progress/pref_keys.h"
#include "game/progress/progress.h"
#include "game/race/game_manager.h"
#include "sdk/tween/tween.h"

namespace game {

namespace {

// Carries ownership from the preferences to `drivable`, which reads the tag and not the store.
constexpr std::string_view bought_tag = "bought";

// A stat list shorter than the row reads 0 for the cars it misses.
float stat(const std::vector<float>& values, int car) {
    return car >= 0 && car < int(values.size()) ? values[std::size_t(car)] : 0.0f;
}

}  // namespace

void Car_Selection::describe(engine::ClassBuilder<Car_Selection>& c) {
    c.field("Distance", &Car_Selection::Distance)
        .field("CurretIndex", &Car_Selection::CurretIndex)
        .field("Cars", &Car_Selection::Cars)
        .field("price", &Car_Selection::price)
        .field("priceOfIndividualCar", &Car_Selection::priceOfIndividualCar)
        .field("Next_Btn", &Car_Selection::Next_Btn).required()
        .field("Previous_Btn", &Car_Selection::Previous_Btn).required()
        .field("SelectCar_Btn", &Car_Selection::SelectCar_Btn).required()
        .field("BottomText", &Car_Selection::BottomText).required()
        .field("carCurrentStatus", &Car_Selection::carCurrentStatus)
        .field("isLocked", &Car_Selection::isLocked)
        .field("Unlocked_Index", &Car_Selection::Unlocked_Index)
        .field("inTransition", &Car_Selection::inTransition)
        .field("topSpeed", &Car_Selection::topSpeed)
        .field("handling", &Car_Selection::handling)
        .field("acceleration", &Car_Selection::acceleration)
        .field("_topSpeed", &Car_Selection::_topSpeed).required()
        .field("_handling", &Car_Selection::_handling).required()
        .field("_acceleration", &Car_Selection::_acceleration).required()
        .field("isLerping", &Car_Selection::isLerping)
        .field("_initialTopSpeedFillAmount", &Car_Selection::_initialTopSpeedFillAmount)
        .field("_finalTopSpeedFillAmount", &Car_Selection::_finalTopSpeedFillAmount)
        .field("_initialHandlingFillAmount", &Car_Selection::_initialHandlingFillAmount)
        .field("_finalHandlingFillAmount", &Car_Selection::_finalHandlingFillAmount)
        .field("_initialAccelerationFillAmount", &Car_Selection::_initialAccelerationFillAmount)
        .field("_finalAccelerationHandlingFillAmount", &Car_Selection::_finalAccelerationHandlingFillAmount)
        .field("currentTime", &Car_Selection::currentTime)
        .field("totalCoins", &Car_Selection::totalCoins).required()
        .field("englishCar", &Car_Selection::englishCar)
        .field("ArabicCar", &Car_Selection::ArabicCar)
        .field("englishCarlock", &Car_Selection::englishCarlock)
        .field("ArabicCarlock", &Car_Selection::ArabicCarlock)
        .field("unlockCar", &Car_Selection::unlockCar)
        .field("selectCar", &Car_Selection::selectCar)
        .field("buyCarFromCoins", &Car_Selection::buyCarFromCoins).required()
        .field("dontHaveEnoughCoins", &Car_Selection::dontHaveEnoughCoins).required()
        .method("Next_Car", &Car_Selection::Next_Car)
        .method("Previous_Car", &Car_Selection::Previous_Car)
        .method("Next_Car_NN", &Car_Selection::Next_Car_NN)
        .method("Select_Car", &Car_Selection::Select_Car)
        .method("yesBuyCarFromCoins", &Car_Selection::yesBuyCarFromCoins)
        .method("noDontBuyFromCoin", &Car_Selection::noDontBuyFromCoin)
        .method("Button_Sprite", &Car_Selection::Button_Sprite)
        .method("StartLerp", &Car_Selection::StartLerp)
        .routine("_Wait", &Car_Selection::_Wait)
        .routine("waitForNotEnoughCoins", &Car_Selection::waitForNotEnoughCoins);
}

// ---- Creation and layout --------------------------------------------------------------------

void Car_Selection::on_create() {
    // Without a store `Unlocked_Index` keeps its scene value and no car is tagged here.
    if (const engine::PrefStore* prefs = world().prefs()) {
        // The default of 1 opens the first car for a new player.
        Unlocked_Index = prefs->get_int(keys::Cars, 1);
        // Asked for as many flags as the row has cars; the loop uses their positions as indices
        // into `Cars`, so the result must not be longer than the row.
        const std::vector<bool> owned = owned_cars(*prefs, int(Cars.size()));
        for (std::size_t car = 0; car < owned.size(); ++car)
            if (owned[car] && Cars[car]) Cars[car]->set_tag(std::string(bought_tag));
    }
    if (totalCoins) totalCoins->text = std::to_string(coins());
    // Makes slots 0 and 1 exist before they are written; a longer list keeps its other entries.
    // Slot 0 is the drivable picture and slot 1 the locked one, the order `show_drivable` reads.
    carCurrentStatus.resize(std::max<std::size_t>(carCurrentStatus.size(), 2));
    const bool arabic = MainMenuController::language_id == 1;
    carCurrentStatus[0] = arabic ? ArabicCar : englishCar;
    carCurrentStatus[1] = arabic ? ArabicCarlock : englishCarlock;
}

// Opens on the highest car unlocked by progress (never past the end of the row).
void Car_Selection::on_start() {
    // With a `Distance` of 5, car 2 sits at x = 10. The loop below moves this object by -5 for
    // each car it passes, without a slide.
    for (std::size_t car = 0; car < Cars.size(); ++car)
        if (Cars[car]) Cars[car]->transform().local_position = {Distance * float(car), 0, 0};
    Button_Sprite();
    lerp_between(-1, CurretIndex);
    const int last = int(Cars.size()) - 1;
    // `Unlocked_Index` is a count, so the last open car is one below it: starting at car 0 with a
    // count of 3 the loop runs twice and ends on car 2. With a count of 8 and five cars it stops
    // at car 4.
    for (int step = 1; step < Unlocked_Index && CurretIndex < last; ++step) {
        transform().local_position.x -= Distance;
        CurretIndex += 1;
        Button_Sprite();
        show_state();
        // Each pass replaces the sweep before it, so the bars that are seen run from the last car
        // but one passed to the car in view.
        lerp_between(CurretIndex - 1, CurretIndex);
    }
    show_state();
    // A car without a price leaves `price` at its former value.
    if (const auto own = price_of(CurretIndex)) price = *own;
}

// ---- Steps ----------------------------------------------------------------------------------

void Car_Selection::Next_Car() { step(Step::next, step_seconds); }
void Car_Selection::Previous_Car() { step(Step::previous, step_seconds); }
void Car_Selection::Next_Car_NN() { step(Step::next, quick_step_seconds); }

void Car_Selection::step(Step direction, float seconds) {
    if (inTransition) return;
    // Started before the end-of-row test, so a press that cannot move the row starts the guard
    // too.
    start_routine("_Wait");
    const bool next = direction == Step::next;
    if (next ? CurretIndex >= int(Cars.size()) - 1 : CurretIndex <= 0) return;
    // Measured from where the row is now. A step taken during a slide would leave the row short by
    // the unfinished part, so the guard in `_Wait` must last at least as long as the slide.
    engine::Vec3 target = transform().local_position;
    target.x += next ? -Distance : Distance;
    sdk::move_local(game_object(), target, seconds);
    // The index changes before the refreshes below because they all read it.
    CurretIndex += next ? 1 : -1;
    Button_Sprite();
    show_state();
    if (const auto own = price_of(CurretIndex)) price = *own;
    // Works back to the car just left: going on from 2 to 3 gives (2, 3), going back from 3 to 2
    // gives (3, 2).
    lerp_between(CurretIndex + (next ? -1 : 1), CurretIndex);
}

engine::Routine Car_Selection::_Wait() {
    inTransition = true;
    co_await engine::wait_seconds(step_guard_seconds);
    inTransition = false;
}

void Car_Selection::Button_Sprite() {
    // At an end only the arrow leading past it is switched off, and the other is left as it was.
    // Both come on again at a car in the middle, so this has to run for every car passed, as the
    // loop in `on_start` does.
    if (CurretIndex == 0)
        menu::set_interactable(Previous_Btn, false);
    else if (CurretIndex == int(Cars.size()) - 1)
        menu::set_interactable(Next_Btn, false);
    else {
        menu::set_interactable(Previous_Btn, true);
        menu::set_interactable(Next_Btn, true);
    }
}

// ---- Select and buy -------------------------------------------------------------------------

void Car_Selection::Select_Car() {
    // Relies on `isLocked` being up to date for the car in view, so `show_state` must follow each
    // change of `CurretIndex`.
    if (!isLocked) {
        // Static, so the choice stays readable after this screen is gone.
        GameManager::Car_Index = CurretIndex;
        if (MainMenuController::MMC)
            MainMenuController::MMC->CarSelectPanel_To_TrackSelection();
        else
            engine::log::error("Car_Selection on '{}': no menu controller to go on to the rivals",
                               engine::path_of(game_object()));
        return;
    }
    const auto cost = price_of(CurretIndex);
    // A car without a price cannot be bought; `price_of` has already logged it.
    if (!cost) return;
    if (coins() >= *cost) {
        // Only asks for confirmation; no coins are spent until `yesBuyCarFromCoins`.
        menu::set_active(buyCarFromCoins, true);
    } else {
        // Too few coins: the notice says so for a moment (a press again restarts it).
        stop_routine("waitForNotEnoughCoins");
        start_routine("waitForNotEnoughCoins");
    }
}

void Car_Selection::yesBuyCarFromCoins() {
    engine::PrefStore* prefs = world().prefs();
    // Read again for the car in view at this moment, since the panel does not remember which car
    // it was opened for.
    const auto cost = price_of(CurretIndex);
    // A drivable car is never paid for (a second tap on a panel that is closing, say).
    if (isLocked && prefs && cost && buy_car(*prefs, CurretIndex, *cost)) {
        // Makes `drivable` true for this car when the player steps away and comes back, without
        // reading the store again.
        if (CurretIndex < int(Cars.size()) && Cars[std::size_t(CurretIndex)])
            Cars[std::size_t(CurretIndex)]->set_tag(std::string(bought_tag));
        show_drivable(true);
        // Read back from the store after the purchase, so the label shows the saved balance.
        if (totalCoins) totalCoins->text = std::to_string(coins());
    }
    // Closes the panel whether or not the purchase went through.
    menu::set_active(buyCarFromCoins, false);
}

void Car_Selection::noDontBuyFromCoin() { menu::set_active(buyCarFromCoins, false); }

engine::Routine Car_Selection::waitForNotEnoughCoins() {
    menu::set_active(dontHaveEnoughCoins, true);
    co_await engine::wait_seconds(notice_seconds);
    menu::set_active(dontHaveEnoughCoins, false);
}

// ---- Select button state --------------------------------------------------------------------

void Car_Selection::show_state() { show_drivable(drivable(CurretIndex)); }

void Car_Selection::show_drivable(bool can_drive) {
    // The button and `BottomText` are used without a null test in this method, so both must be
    // set.
    if (auto* face = SelectCar_Btn->get_component<engine::Image>()) face->sprite = can_drive ? selectCar : unlockCar;
    if (auto* rect = SelectCar_Btn->get_component<engine::RectTransform>())
        rect->size_delta = can_drive ? engine::Vec2{320, 92} : engine::Vec2{379, 367};
    // The locked picture gets a larger box and is scaled down: 379 by 367 at 0.63 comes to about
    // 239 by 231.
    const float scale = can_drive ? 1.0f : 0.63f;
    SelectCar_Btn->transform().local_scale = {scale, scale, 0};
    BottomText->sprite = carCurrentStatus[can_drive ? 0 : 1];
    // Has to follow the sprite change, as the size is taken from the picture now set.
    BottomText->set_native_size();
    if (!SelectCar_Btn->children().empty()) {
        // The first child is taken to be the price label, so the order of the button's children
        // matters.
        engine::GameObject* label = SelectCar_Btn->children().front();
        if (auto* text = label->get_component<engine::Text>()) {
            const auto cost = price_of(CurretIndex);
            text->text = cost ? std::to_string(*cost) : std::string();
        }
        // The price shows only on a locked car.
        label->set_active(!can_drive);
    }
    isLocked = !can_drive;
}

bool Car_Selection::drivable(int car) const {
    const bool bought = car >= 0 && car < int(Cars.size()) && Cars[std::size_t(car)] &&
                        Cars[std::size_t(car)]->compare_tag(bought_tag);
    // A count of 3 opens cars 0 to 2; car 4 then needs the tag.
    return car < Unlocked_Index || bought;
}

std::optional<int> Car_Selection::price_of(int car) const {
    // An empty result keeps "no price" apart from a price of 0, which would pass the coin test for
    // everyone.
    if (car >= 0 && car < int(priceOfIndividualCar.size())) return priceOfIndividualCar[std::size_t(car)];
    engine::log::error("Car_Selection on '{}': car {} has no price in priceOfIndividualCar",
                       engine::path_of(game_object()), car);
    return std::nullopt;
}

int Car_Selection::coins() const {
    const engine::PrefStore* prefs = world().prefs();
    // Without a store the player has 0 coins.
    return prefs ? prefs->get_int(keys::CoinsGame, 0) : 0;
}

// ---- Stat bars ------------------------------------------------------------------------------

// `from_car` -1 starts the bars from empty.
void Car_Selection::lerp_between(int from_car, int to_car) {
    // Starts from the stats of `from_car`, not from what the bars show, so a sweep replaced
    // halfway jumps to its new start.
    _initialTopSpeedFillAmount = stat(topSpeed, from_car);
    _initialHandlingFillAmount = stat(handling, from_car);
    _initialAccelerationFillAmount = stat(acceleration, from_car);
    _finalTopSpeedFillAmount = stat(topSpeed, to_car);
    _finalHandlingFillAmount = stat(handling, to_car);
    _finalAccelerationHandlingFillAmount = stat(acceleration, to_car);
    StartLerp();
}

void Car_Selection::StartLerp() {
    currentTime = 0;
    isLerping = true;
}

void Car_Selection::on_frame() {
    if (!isLerping) return;
    currentTime += world().time().frame_delta;
    // The sweep lasts one second, so the elapsed time is also the share: from 0.4 to 0.8, half a
    // second in, a bar shows 0.6. The clamp makes a last frame at 1.02 land on the final value.
    const float t = engine::clamp01(currentTime);
    _topSpeed->set_fill_amount(engine::lerp(_initialTopSpeedFillAmount, _finalTopSpeedFillAmount, t));
    _handling->set_fill_amount(engine::lerp(_initialHandlingFillAmount, _finalHandlingFillAmount, t));
    _acceleration->set_fill_amount(engine::lerp(_initialAccelerationFillAmount, _finalAccelerationHandlingFillAmount, t));
    // Tested after the bars are set, so the final fill is applied before the sweep ends.
    if (currentTime >= 1) isLerping = false;
}

}  // namespace game
