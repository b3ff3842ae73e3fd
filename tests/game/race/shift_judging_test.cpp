/*
 * Checks how the driver input judges gear shifts by engine pitch and what follows from the
 * verdict: drag penalties that decay, a boost with tire marks, and prompts for the player. The
 * fixture builds a car by hand, and tests set the pitch, then either run a frame to update the
 * prompts or call a shift method to get a verdict. Results are read from GameManager's statics,
 * the body's drag and the count of running routines. The statics are reset around each test, so
 * cases do not affect one another.
 */
#include "game/race/car_inputs_custom.h"

#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_loader.h"
#include "game/race/game_manager.h"
#include "game/race/gas_motor.h"
#include "game/race_ui/ui_controller.h"
#include "tests/support/content_dir.h"
#include "vehicle/chassis/vehicle.h"
#include "vehicle/drivetrain/drive_force.h"
#include "vehicle/drivetrain/gearbox.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using game::Car_Inputs_Custom;
using game::GameManager;

namespace {

// The player's car as the driver input sees it. The engine model is switched off so that
// the test sets the engine pitch it judges.
class ShiftJudgingTest : public ::testing::Test {
protected:
    // The order counts. The statics are cleared and the director and UI published before any frame
    // runs, and the engine model is disabled before the last line, so it never gets a tick in
    // which to overwrite the pitch. That closing frame gives the driver input its first tick,
    // after which its links to the car's parts are in place; nothing here sets them.
    ShiftJudgingTest() {
        content.write("prefabs/TireMarks.json", R"({ "objects": [ { "name": "TireMarks" } ] })");
        GameManager::Reset();
        GameManager::Early_Prompt = GameManager::Get_Ready = false;
        // Differs from the 1 that the boost test gives the motor, so the test can tell which power
        // comes back afterwards.
        director.initialEnginePower = 0.6f;
        GameManager::GM = &director;
        GameManager::UC = &ui;
        ui.Perfect_Obj = &perfect_banner;
        ui.Early_Obj = &early_banner;
        perfect_banner.set_active(false);
        early_banner.set_active(false);

        car.add_component<vehicle::Vehicle>();
        body = &car.add_component<engine::Rigidbody>();
        inputs = &car.add_component<Car_Inputs_Custom>();
        inputs->tireMarks = "prefabs/TireMarks.json";
        auto& gearbox_object = world.create("Gearbox", &car);
        gearbox = &gearbox_object.add_component<vehicle::Gearbox>();
        gearbox_object.add_component<vehicle::DriveForce>();
        auto& engine_object = world.create("Engine", &car);
        motor = &engine_object.add_component<game::GasMotor>();
        engine_object.add_component<vehicle::DriveForce>();
        motor->transmission = gearbox;
        motor->set_enabled(false);
        frame();
    }
    // GM and UC point at members of this fixture, so they are nulled here, before those members
    // are destroyed.
    ~ShiftJudgingTest() override {
        GameManager::GM = nullptr;
        GameManager::UC = nullptr;
        GameManager::Reset();
    }
    void frame() { world.step(engine::Time::fixed_step); }
    void run(float seconds) {
        for (int i = 0, n = int(seconds / engine::Time::fixed_step + 0.5f); i < n; ++i) frame();
    }
    // Use this when the prompt flags matter. Tests that need several shifts in one frame, or no
    // extra time passing, write engine_pitch directly.
    void pitch(float p) {
        motor->engine_pitch = p;
        frame();  // the driver input reads it in its frame tick
    }
    // Counts the decay routines running on the driver input; a result above 1 would mean penalties
    // decaying in parallel, and so too fast.
    int decays() { return world.scheduler().running(*inputs, "Drag_Decrease"); }
    // Looks at root objects only, so marks attached to the car would not be counted.
    int tire_marks() const {
        int n = 0;
        for (const auto* root : world.roots()) n += root->name() == "TireMarks";
        return n;
    }

    test::ContentDir content;
    engine::World world;
    // Left empty: the one prefab used here is a bare object with no components.
    engine::ClassRegistry registry;
    engine::SceneLoader loader{world, registry, content.mounts()};
    // Outside the world: only their fields are read here.
    game::GameManager director;
    game::UIController ui;
    // These references are bound by calling world.create, so they must stay declared after world.
    engine::GameObject& perfect_banner = world.create("Perfect");
    engine::GameObject& early_banner = world.create("Early");
    engine::GameObject& car = world.create("Car");
    engine::Rigidbody* body = nullptr;
    Car_Inputs_Custom* inputs = nullptr;
    vehicle::Gearbox* gearbox = nullptr;
    game::GasMotor* motor = nullptr;
};

TEST_F(ShiftJudgingTest, FindsItsPartsOnTheCar) {
    EXPECT_EQ(inputs->VP.get(), car.get_component<vehicle::Vehicle>());
    EXPECT_EQ(inputs->_GT.get(), gearbox);
    EXPECT_EQ(inputs->Engine.get(), motor);
    EXPECT_EQ(inputs->_rigidbody.get(), body);
}

enum class Verdict { Early, Perfect, Late };

// The drag is the value expected right after the shift, from a starting drag of 0.3.
struct JudgeCase {
    float pitch;
    Verdict verdict;
    float drag;
    bool any_prompt;  // a prompt flag stands at that pitch
};

void PrintTo(const JudgeCase& c, std::ostream* os) { *os << "pitch " << c.pitch; }

class JudgeTest : public ShiftJudgingTest, public ::testing::WithParamInterface<JudgeCase> {};

TEST_P(JudgeTest, UpShiftIsJudgedAgainstTheWindowEdgesIncluded) {
    const JudgeCase& c = GetParam();
    body->set_drag(0.3f);
    pitch(c.pitch);
    EXPECT_EQ(GameManager::Early_Prompt || GameManager::Perfect_Prompt || GameManager::Late_Prompt, c.any_prompt);

    inputs->GearUp();
    EXPECT_EQ(gearbox->gear(), vehicle::Gearbox::first_gear + 1);
    EXPECT_EQ(GameManager::Early_Shift, c.verdict == Verdict::Early);
    EXPECT_EQ(GameManager::Perfect_Shift, c.verdict == Verdict::Perfect);
    EXPECT_EQ(GameManager::Late_Shift, c.verdict == Verdict::Late);
    EXPECT_EQ(GameManager::Give_Boost, c.verdict == Verdict::Perfect);
    EXPECT_FLOAT_EQ(body->drag, c.drag);
    EXPECT_EQ(inputs->isDragging, c.verdict != Verdict::Perfect);
    EXPECT_EQ(tire_marks(), c.verdict == Verdict::Perfect ? 1 : 0);
}

// Verdict and prompt treat the edges differently: exactly 0.7 or 0.85 is a perfect shift yet
// raises no prompt. At 0.3 the shift is early, but the pitch is too low for the early prompt.
INSTANTIATE_TEST_SUITE_P(Edges, JudgeTest,
                         ::testing::Values(JudgeCase{0.7f, Verdict::Perfect, 0, false},
                                           JudgeCase{0.85f, Verdict::Perfect, 0, false},
                                           JudgeCase{0.78f, Verdict::Perfect, 0, true},
                                           JudgeCase{0.69f, Verdict::Early, 0.3f + 0.5f, true},
                                           JudgeCase{0.3f, Verdict::Early, 0.3f + 0.5f, false},
                                           JudgeCase{0.86f, Verdict::Late, 0.3f + 0.2f, true}));

// Drag after each 0.25 s step of the decay, and when the chain ends.
struct DecayCase {
    std::vector<float> pitches;  // one up-shift at each, in the same frame
    std::vector<float> steps;
};

void PrintTo(const DecayCase& c, std::ostream* os) { *os << c.pitches.size() << " shift(s) from " << c.pitches.front(); }

class DecayTest : public ShiftJudgingTest, public ::testing::WithParamInterface<DecayCase> {};

// Each wait of 0.25 s takes 0.1 off the drag. A late shift goes 0.2, 0.1, 0, and a third wait ends
// the routine, 0.75 s in total. Two early shifts add up to 1.0 and need ten steps, still in one
// routine: the second penalty joins the running decay and does not start another.
TEST_P(DecayTest, PenaltiesDecayInOneChainBackToZero) {
    const DecayCase& c = GetParam();
    motor->engine_pitch = c.pitches.front();
    for (float p : c.pitches) {
        motor->engine_pitch = p;
        inputs->CheckShift();
    }
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        ASSERT_EQ(decays(), 1) << "before step " << i + 1;
        run(0.25f);
        EXPECT_NEAR(body->drag, c.steps[i], 1e-6f) << "step " << i + 1;
    }
    // Compared exactly, unlike the steps above: the decay must land on 0, with no rounding
    // remainder and no negative drag.
    EXPECT_EQ(body->drag, 0);
    EXPECT_TRUE(inputs->isDragging);  // one more wait finds the drag at 0
    run(0.25f);
    EXPECT_FALSE(inputs->isDragging);
    EXPECT_EQ(decays(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, DecayTest,
    ::testing::Values(
        // Single precision leaves a remainder after the fifth step.
        DecayCase{{0.5f}, {0.4f, 0.3f, 0.2f, 0.1f, 1.5e-8f, 0}},
        DecayCase{{0.9f}, {0.1f, 0}},
        DecayCase{{0.5f, 0.6f}, {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0}}));

TEST_F(ShiftJudgingTest, APerfectShiftDuringADecayClearsTheDragAndStopsIt) {
    motor->engine_pitch = 0.5f;
    inputs->CheckShift();
    // Long enough for the first step at 0.25 s but not the second at 0.5 s, so the drag is 0.5 -
    // 0.1 = 0.4 and the decay is still running when the perfect shift comes.
    run(0.3f);
    ASSERT_EQ(decays(), 1);
    ASSERT_NEAR(body->drag, 0.4f, 1e-6f);

    motor->engine_pitch = 0.75f;
    inputs->CheckShift();
    EXPECT_EQ(body->drag, 0);
    EXPECT_EQ(decays(), 0);
    EXPECT_FALSE(inputs->isDragging);
    EXPECT_TRUE(GameManager::Perfect_Shift);
    EXPECT_TRUE(GameManager::Give_Boost);
    // Fatal on failure, because the lookup below is dereferenced.
    ASSERT_EQ(tire_marks(), 1);
    const engine::GameObject* marks = world.find("TireMarks");
    EXPECT_EQ(marks->parent(), nullptr);  // left on the road
    EXPECT_FLOAT_EQ(marks->transform().position().y, car.transform().position().y + 0.4f);

    // A later early shift starts a fresh chain.
    motor->engine_pitch = 0.2f;
    inputs->CheckShift();
    EXPECT_EQ(decays(), 1);
    EXPECT_FLOAT_EQ(body->drag, 0.5f);
}

// The three pitches would be judged early, perfect and late on an up-shift. The car starts in
// first, so two presses reach reverse and the third leaves it there.
TEST_F(ShiftJudgingTest, ADownShiftIsNeverJudged) {
    for (float p : {0.2f, 0.75f, 0.95f}) {
        motor->engine_pitch = p;
        inputs->GearDown();
        EXPECT_FALSE(GameManager::Early_Shift || GameManager::Perfect_Shift || GameManager::Late_Shift);
        EXPECT_FALSE(GameManager::Give_Boost);
        EXPECT_EQ(body->drag, 0);
        EXPECT_EQ(decays(), 0);
    }
    EXPECT_EQ(gearbox->gear(), vehicle::Gearbox::reverse_gear);  // first, neutral, reverse
    EXPECT_EQ(tire_marks(), 0);
}

struct PromptCase {
    float pitch;
    bool early, perfect, late;
};

void PrintTo(const PromptCase& c, std::ostream* os) { *os << "pitch " << c.pitch; }

class PromptTest : public ShiftJudgingTest, public ::testing::WithParamInterface<PromptCase> {};

// The bands are open at their ends: early between 0.65 and 0.7, perfect between 0.7 and 0.85, late
// above 0.85 with no upper limit up to the 1.2 tried here. ChangeGear matches the perfect flag
// only because each case sees a single pitch on a fresh fixture.
TEST_P(PromptTest, PromptFlagsFollowThePitchWithExclusiveEdges) {
    const PromptCase& c = GetParam();
    pitch(c.pitch);
    EXPECT_FLOAT_EQ(inputs->Curren_Shift_Value, c.pitch);
    EXPECT_EQ(GameManager::Early_Prompt, c.early);
    EXPECT_EQ(GameManager::Perfect_Prompt, c.perfect);
    EXPECT_EQ(GameManager::Late_Prompt, c.late);
    EXPECT_EQ(GameManager::ChangeGear, c.perfect);
}

INSTANTIATE_TEST_SUITE_P(Bands, PromptTest,
                         ::testing::Values(PromptCase{0.64f, false, false, false},
                                           PromptCase{0.7f - 0.05f, false, false, false},
                                           PromptCase{0.651f, true, false, false},
                                           PromptCase{0.69f, true, false, false},
                                           PromptCase{0.7f, false, false, false},
                                           PromptCase{0.701f, false, true, false},
                                           PromptCase{0.849f, false, true, false},
                                           PromptCase{0.85f, false, false, false},
                                           PromptCase{0.851f, false, false, true},
                                           PromptCase{1.2f, false, false, true}));

// The frame at 0.8 raises both flags. The one at 0.3 lowers Perfect_Prompt but leaves ChangeGear,
// so code that reads it learns that the window was reached, not that the pitch is still inside.
TEST_F(ShiftJudgingTest, ChangeGearStaysRaisedOnceThePitchWasInTheWindow) {
    pitch(0.8f);
    pitch(0.3f);
    EXPECT_FALSE(GameManager::Perfect_Prompt);
    EXPECT_TRUE(GameManager::ChangeGear);
}

TEST_F(ShiftJudgingTest, GetReadyOnlyInItsBandAndWhileNoBannerShows) {
    struct Case {
        float pitch;
        bool perfect_shown, early_shown, ready;
    };
    // The band lies between 0.5 and 0.56, ends excluded. The cases share one fixture, so the flag
    // has to drop again as well as rise: 0.5 follows a case that raised it. At 0.53 either banner
    // alone is enough to hold it down.
    for (const Case& c : {Case{0.53f, false, false, true}, Case{0.5f, false, false, false},
                          Case{0.56f, false, false, false}, Case{0.501f, false, false, true},
                          Case{0.53f, true, false, false}, Case{0.53f, false, true, false}}) {
        perfect_banner.set_active(c.perfect_shown);
        early_banner.set_active(c.early_shown);
        pitch(c.pitch);
        EXPECT_EQ(GameManager::Get_Ready, c.ready) << c.pitch << " " << c.perfect_shown << c.early_shown;
    }
}

// The banner is switched on under an inactive parent, so it is not visible, yet it still holds
// Get_Ready down at a pitch that would otherwise raise it.
TEST_F(ShiftJudgingTest, BannersCountByTheirOwnSwitch) {
    auto& hidden_parent = world.create("Hidden");
    perfect_banner.set_parent(&hidden_parent);
    hidden_parent.set_active(false);
    perfect_banner.set_active(true);
    pitch(0.53f);
    EXPECT_FALSE(GameManager::Get_Ready);
}

TEST_F(ShiftJudgingTest, ABoostLastsOneSecondAndRestoresTheDirectorsPower) {
    auto* vehicle = car.get_component<vehicle::Vehicle>();
    motor->power = 1;
    // The routine runs up to its first wait inside this call, so the boost input is on before any
    // frame. The checks at 0.98 s and 1.02 s then bracket the one-second end. The power goes back
    // to the director's 0.6, not to the 1 the motor had when the boost began.
    ASSERT_TRUE(inputs->start_routine("Give_Boost"));
    EXPECT_TRUE(vehicle->boost_input);
    run(0.98f);
    EXPECT_TRUE(vehicle->boost_input);
    EXPECT_EQ(motor->power, 1);
    run(0.04f);
    EXPECT_FALSE(vehicle->boost_input);
    EXPECT_FLOAT_EQ(motor->power, 0.6f);
}

TEST_F(ShiftJudgingTest, ASecondBoostWithinTheSecondEndsWithTheFirst) {
    auto* vehicle = car.get_component<vehicle::Vehicle>();
    ASSERT_TRUE(inputs->start_routine("Give_Boost"));
    run(0.5f);
    ASSERT_TRUE(inputs->start_routine("Give_Boost"));
    // This is 1.02 s after the first start but only 0.52 s after the second. The boost is already
    // off and no routine is left, so a second start does not extend it to 1.5 s.
    run(0.52f);
    EXPECT_FALSE(vehicle->boost_input);
    EXPECT_EQ(world.scheduler().running(*inputs, "Give_Boost"), 0);
}

// No frame runs between a call and its check, so the handlers must write to the vehicle at once.
TEST_F(ShiftJudgingTest, ButtonsSetTheVehicleInputs) {
    auto* vehicle = car.get_component<vehicle::Vehicle>();
    inputs->Acc_Down();
    EXPECT_EQ(vehicle->accel_input, 1);
    inputs->Acc_Up();
    EXPECT_EQ(vehicle->accel_input, 0);
    inputs->SetBoost(true);
    EXPECT_TRUE(vehicle->boost_input);
    inputs->SetBoost(false);
    EXPECT_FALSE(vehicle->boost_input);
}

}  // namespace
