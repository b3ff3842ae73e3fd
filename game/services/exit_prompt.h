#pragma once
// exit (ExitPrompt in C++, where the name `exit` belongs to the C library): the exit prompt, one
// for the whole process. Escape (a phone's back button) or the menu's exit button opens it; it
// holds the game at time scale 0, shows an interstitial at AppExit one frame later, and either
// quits the application (yes) or closes and lets the game run again (no). Its object survives
// scene loads; a later copy destroys its own object.

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/ui/image.h"

#include <string_view>
#include <vector>

namespace game {

class ExitPrompt final : public engine::Component {
public:
    static constexpr std::string_view class_name = "exit";
    static void describe(engine::ClassBuilder<ExitPrompt>& c);

    using Object = engine::Ref<engine::GameObject>;

    static inline Object instanc;  // the live prompt's object

    void Exit();       // opens the prompt, once per closing
    void exitclose();  // the no button: closes it, once per opening, and sets the time scale to 1
    void Quit();       // the yes button: the quit events, then the application ends after this frame

    engine::Routine ExitAd();

    Object ExitPanel;  // carries the PanelTween that opens and closes the prompt
    bool exitcall = false;    // the prompt is open
    bool closepanel = false;  // closed since it last opened
    Object Player;            // carried for the scene, not consulted
    // Pictures with words: shown in the menu's language each time the prompt opens.
    std::vector<engine::Ref<engine::Image>> myUI_images;

protected:
    void on_start() override;
    void on_frame() override;

private:
    bool is_live() const { return instanc.get() == &game_object(); }

    static inline engine::Ref<ExitPrompt> live_;
};

}  // namespace game
