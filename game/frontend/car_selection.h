#pragma once
// Car_Selection: the showroom. The cars stand in a row under the showroom's own object, which
// slides along its local x axis to bring one car on show; the select button, status label,
// price and stat bars follow the car on show. A car is drivable when unlocked by progress
// ("Cars") or bought with coins (tag "bought", rebuilt from "carSaved").

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

#include <optional>
#include <string>
#include <vector>

namespace game {

class Car_Selection : public engine::Component {
public:
    static constexpr std::string_view class_name = "Car_Selection";
    static void describe(engine::ClassBuilder<Car_Selection>& c);

    using Object = engine::Ref<engine::GameObject>;

    static constexpr float step_guard_seconds = 0.3f;  // a step refuses the next one this long
    static constexpr float step_seconds = 0.25f;
    static constexpr float quick_step_seconds = 0.01f;
    static constexpr float notice_seconds = 2;

    void Next_Car();
    void Previous_Car();
    void Next_Car_NN();  // a next step that moves almost at once
    void Select_Car();   // drivable: race it; locked: the buy panel if affordable, else the notice
    void yesBuyCarFromCoins();
    void noDontBuyFromCoin();
    void Button_Sprite();  // the step buttons' interactable states at the row's ends
    void StartLerp();      // the stat bars again from their start values to their end values

    engine::Routine _Wait();
    engine::Routine waitForNotEnoughCoins();

    // Scene fields, in declared order.
    float Distance = 0;     // spacing of the row, showroom-local units
    int CurretIndex = 0;    // the car on show
    std::vector<Object> Cars;
    int price = 0;          // of the car on show
    std::vector<int> priceOfIndividualCar;
    Object Next_Btn, Previous_Btn, SelectCar_Btn;  // the select button's first child is its price label
    engine::Ref<engine::Image> BottomText;         // the status label
    std::vector<std::string> carCurrentStatus;     // [0] unlocked, [1] locked status sprite
    bool isLocked = false;
    int Unlocked_Index = 1;
    bool inTransition = false;
    std::vector<float> topSpeed, handling, acceleration;  // fill amounts 0..1, by car
    engine::Ref<engine::Image> _topSpeed, _handling, _acceleration;
    bool isLerping = false;
    float _initialTopSpeedFillAmount = 0, _finalTopSpeedFillAmount = 0;
    float _initialHandlingFillAmount = 0, _finalHandlingFillAmount = 0;
    float _initialAccelerationFillAmount = 0, _finalAccelerationHandlingFillAmount = 0;
    float currentTime = 0;
    engine::Ref<engine::Text> totalCoins;
    std::string englishCar, ArabicCar, englishCarlock, ArabicCarlock;
    std::string unlockCar, selectCar;  // select button faces: locked, drivable
    Object buyCarFromCoins;
    Object dontHaveEnoughCoins;

protected:
    void on_create() override;
    void on_start() override;
    void on_frame() override;

private:
    enum class Step { next, previous };
    void step(Step direction, float seconds);
    void show_state();              // the select button and status label of the car on show
    void show_drivable(bool drivable);
    void lerp_between(int from_car, int to_car);
    bool drivable(int car) const;
    std::optional<int> price_of(int car) const;  // none, with a log line, for a car without a price
    int coins() const;
};

}  // namespace game
