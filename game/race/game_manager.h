#pragma once
// GameManager: the race director of a level, and the race blackboard its static fields
// form. The statics live for the process (scene loads keep them); a one-shot flag is raised
// by its producer and cleared by its single consumer, a state flag is only overwritten by
// its producers.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "game/race/racer_values.h"

namespace game {

class UIController;

class GameManager : public engine::Component {
public:
    static constexpr std::string_view class_name = "GameManager";
    static void describe(engine::ClassBuilder<GameManager>& c);

    static inline engine::Ref<GameManager> GM;       // the race director of the running level
    static inline engine::Ref<UIController> UC;      // its in-race UI controller
    static inline int Car_Index = 0;                 // the player's chosen car
    static inline int Enemy_Index = 0;               // the opponent among the level's opponent cars
    static inline engine::Ref<engine::GameObject> _target;  // where the follow driver heads
    static inline bool GameStart = false;            // one-shot: the countdown is over
    static inline bool Update_Meter = false;         // the race runs: needle follows, wheels test ground
    static inline bool GameOver = false;             // the player has crossed the finish line
    static inline bool Give_Boost = false;           // one-shot: grant a boost
    static inline bool Early_Shift = false;          // one-shot verdicts of an up-shift
    static inline bool Perfect_Shift = false;
    static inline bool Late_Shift = false;
    static inline bool Get_Ready = false;            // one-shot: pitch in the get-ready band
    static inline bool Early_Prompt = false;         // state: pitch just below, inside, above the window
    static inline bool Perfect_Prompt = false;
    static inline bool Late_Prompt = false;
    static inline bool ChangeGear = false;           // pitch has been in the window since last cleared
    static inline int RatePopUpCounter = 0;          // level starts since the rate prompt was considered
    static inline bool DontShowPop = false;          // the player declined the rate prompt

    // Before a restart: clears the banners' one-shot flags, the prompts and the race clock.
    // The player's menu choices (car, opponent) stay.
    static void Reset();

    racerValues playerValues;
    racerValues opponentValues;
    float initialEnginePower = 0;  // the engine power a boost returns to
};

}  // namespace game
