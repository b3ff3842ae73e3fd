#pragma once
// New_LeaderBoard: the rival roster. Rival k is the opponent of level k + 1; the rivals of
// open levels have pressable buttons and the won ones a defeated mark. Selecting a rival names
// it for the race and shows its car (entry k + 1 of `cars`, rivals 0 to 8).

#include "engine/core/component.h"
#include "engine/ui/button.h"

#include <string>
#include <vector>

namespace game {

class New_LeaderBoard : public engine::Component {
public:
    static constexpr std::string_view class_name = "New_LeaderBoard";
    static void describe(engine::ClassBuilder<New_LeaderBoard>& c);

    using Object = engine::Ref<engine::GameObject>;

    void openRivals();                    // runs each time the roster is activated
    void setCurrentReferences(int index);
    void checkLeaderOpen(int leaderNumber);  // the play button pressable for open levels only

    std::vector<Object> Challenge_Button;  // one button per rival
    std::vector<std::string> opponentNames;
    std::vector<Object> cars;              // entry k + 1 shows rival k's car; entry 0 never
    std::vector<Object> defeatedText;
    int playerPosition = 1;                // "LevelsUnlocked" when last shown
    engine::Ref<engine::Button> selectLeader;  // the play button
    std::string currentPlayerName;

protected:
    void on_activate() override;
};

}  // namespace game
