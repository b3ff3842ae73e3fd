/*
 * Makes the game's components known to the class registry and connects the vehicle code to the
 * race state. `install` does both in one call: a chain of `add` calls covers the components, then
 * one assignment points the wheels at a switch that belongs to GameManager. The link is made here
 * so that the wheel code can work from an address while the game decides when the switch changes.
 * The long include list follows from the chain, which names each type; the wheel header is there
 * for the assignment alone.
 */
#include "game/game_setup.h"

#include "game/demo/demo_clock.h"
#include "game/frontend/activate_car.h"
#include "game/frontend/button_controllers.h"
#include "game/frontend/car_selection.h"
#include "game/frontend/language_manager.h"
#include "game/frontend/leader_board.h"
#include "game/frontend/main_menu_controller.h"
#include "game/frontend/new_leader_board.h"
#include "game/frontend/select_opponent.h"
#include "game/frontend/selected_car.h"
#include "game/frontend/slider_menu.h"
#include "game/fx/anim_adapters.h"
#include "game/fx/audio_sound_lerp.h"
#include "game/fx/auto_type.h"
#include "game/fx/capture_screen.h"
#include "game/fx/fade.h"
#include "game/fx/lerp_position.h"
#include "game/fx/random_lerp.h"
#include "game/fx/sound_manager.h"
#include "game/fx/timed_switches.h"
#include "game/fx/ui_shaker.h"
#include "game/race/ai_controller.h"
#include "game/race/car_inputs_custom.h"
#include "game/race/custom_follow_ai.h"
#include "game/race/distance_calculator.h"
#include "game/race/game_manager.h"
#include "game/race/gas_motor.h"
#include "game/race/input_controller.h"
#include "game/race/needle_rotate.h"
#include "game/race/on_collision.h"
#include "game/race/restrict_trigger.h"
#include "game/race/trigger_system.h"
#include "game/race_ui/audience.h"
#include "game/race_ui/boost_anim.h"
#include "game/race_ui/toturial_events.h"
#include "game/race_ui/tutorial_artwork.h"
#include "game/race_ui/tutorial_time.h"
#include "game/cameras/boost_camera.h"
#include "game/cameras/camera_321.h"
#include "game/cameras/camera_controller.h"
#include "game/cameras/camera_shaker.h"
#include "game/race_ui/car_glow.h"
#include "game/race_ui/countdown_321.h"
#include "game/race_ui/game_end_values.h"
#include "game/race_ui/game_ending_anim.h"
#include "game/cameras/hdk_camera_shake.h"
#include "game/race_ui/hint_loading.h"
#include "game/race_ui/level_checker.h"
#include "game/race_ui/loading.h"
#include "game/race_ui/rotate_loading.h"
#include "game/race_ui/starting_anim.h"
#include "game/race_ui/ui_controller.h"
#include "game/services/ads_manager.h"
#include "game/services/exit_prompt.h"
#include "game/services/sc_manager.h"
#include "game/services/assets_loading_script.h"
#include "game/services/start_control.h"
#include "game/services/call_ads.h"
#include "game/services/consent_script.h"
#include "vehicle/chassis/wheel.h"

namespace game {

// The effect reaches beyond the registry passed in, because `ground_contact_switch` is a static of
// the wheel class: filling a second registry would set the same pointer again, not give that
// registry a switch of its own. The pointer receives the address of `Update_Meter`, not a copy of
// its value, so a later change is seen by whatever reads through it and `install` need not run
// again.
void install(engine::ClassRegistry& registry) {
    // A new component needs its own `add` here and its header above. Types that look alike are
    // separate entries, such as AutoType and AutoType_Org or LeaderBoard and New_LeaderBoard, so
    // registering one does not cover the other.
    registry.add<Anim_Event>()
        .add<PlayUIAnim>()
        .add<Red_CustomFill>()
        .add<AutoType>()
        .add<AutoType_Org>()
        .add<Fade>()
        .add<Fade_Call>()
        .add<FadeImage>()
        .add<LerpPosition>()
        .add<RandomLerp>()
        .add<AutoObject>()
        .add<ActivateOnEnable>()
        .add<Enable_Disable>()
        .add<DestroyMe>()
        .add<disable>()
        .add<UI_Shaker>()
        .add<SoundManager>()
        .add<CaptureScreen>()
        .add<Audio_SoundLerp>()
        .add<AI_Controller>()
        .add<Car_Inputs_Custom>()
        .add<CustomFollowAI>()
        .add<Distance_Calculator>()
        .add<GameManager>()
        .add<GasMotor>()
        .add<InputController>()
        .add<Needle_Rotate>()
        .add<OnCollision>()
        .add<RestrictTrigger>()
        .add<TriggerSystem>()
        .add<Audience>()
        .add<Boost_Anim>()
        .add<BoostCamera>()
        .add<Camera_321>()
        .add<CameraController>()
        .add<CameraShaker>()
        .add<CarGlow>()
        .add<_321>()
        .add<GameEndValues>()
        .add<GameEndingAnim>()
        .add<HDK_CameraShake>()
        .add<Starting_Anim>()
        .add<UIController>()
        .add<Toturial_Events>()
        .add<TutorialTime>()
        .add<TutorialArtwork>()
        .add<loading>()
        .add<RotateLoading>()
        .add<hintLoading>()
        .add<LevelChecker>()
        .add<MainMenuController>()
        .add<ButtonControllers>()
        .add<Car_Selection>()
        .add<Selected_Car>()
        .add<Activate_Car>()
        .add<New_LeaderBoard>()
        .add<SliderMenu>()
        .add<LeaderBoard>()
        .add<selectOpponent>()
        .add<LanguageManager>()
        .add<AdsManager>()
        .add<SC_Manager>()
        .add<ExitPrompt>()
        .add<AssetsLoadingScript>()
        .add<StartControl>()
        .add<CallAds>()
        .add<ConsentScript>()
        .add<DemoClock>();
    // Wheels feel the road only once the race runs: until then both cars count as airborne.
    vehicle::Wheel::ground_contact_switch = &GameManager::Update_Meter;
}

}  // namespace game
