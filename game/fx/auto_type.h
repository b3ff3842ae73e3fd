#pragma once
// Typewriter texts: the lines of a story appear one character at a time on a label.
//   AutoType      plays once from the start, line by line (each line replaces the last), and
//                 can end the level as won and show an object when the story is over.
//   AutoType_Org  plays each time its object is activated, every line kept below the last;
//                 deactivating it clears the label.
// A character is one UTF-8 code point, so Arabic stories type letter by letter too.

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/ui/text.h"

#include <string>
#include <vector>

namespace game {

class AutoType : public engine::Component {
public:
    static constexpr std::string_view class_name = "AutoType";
    static void describe(engine::ClassBuilder<AutoType>& c);

    engine::Ref<engine::GameObject> Fade_Obj;  // optional: activated when the story ends
    engine::Ref<engine::Text> txt;
    std::vector<std::string> story;
    bool WinTrigger = false;    // the story's end completes the level
    float Text_Speed = 0.03f;   // seconds after each character
    float Next_Line_Wait = 1;   // seconds a finished line stays

protected:
    void on_start() override;

private:
    engine::Routine PlayText();
};

class AutoType_Org : public engine::Component {
public:
    static constexpr std::string_view class_name = "AutoType_Org";
    static void describe(engine::ClassBuilder<AutoType_Org>& c);

    static constexpr float character_seconds = 0.075f;

    engine::Ref<engine::Text> txt;  // its own label; found on its object when unset
    std::vector<std::string> story;

protected:
    void on_create() override;
    void on_activate() override;
    void on_deactivate() override;

private:
    engine::Routine PlayText();
};

// The UTF-8 code points of a line, each as its own string (a broken byte counts as one).
std::vector<std::string> utf8_characters(const std::string& line);

}  // namespace game
