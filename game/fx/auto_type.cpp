/*
 * Types stories onto a label from routines that append one code point, wait, and repeat. Both
 * components split their lines with `utf8_characters`, so a multi-byte letter is never shown
 * half-built. AutoType runs its routine from start-up and goes on to the win and the fade object
 * after the last line. AutoType_Org ties its routine to activation and deactivation and does
 * nothing more when the story ends.
 */
#include "game/fx/auto_type.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/race/game_manager.h"

namespace game {

std::vector<std::string> utf8_characters(const std::string& line) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < line.size();) {
        const auto lead = static_cast<unsigned char>(line[i]);
        // The lead byte's high bits give the length: 0xD8 >> 5 is 0x6, so 2 bytes; 0xE2 >> 4 is
        // 0xE, so 3. A stray continuation byte such as 0x80 matches no pattern and counts as 1.
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        // Starting at 1 makes the outer loop advance even on broken input: 0xE2 followed by "A"
        // yields a one-byte piece, then "A".
        std::size_t n = 1;  // stop at the first byte that does not continue the sequence
        while (n < length && i + n < line.size() && (static_cast<unsigned char>(line[i + n]) & 0xC0) == 0x80) ++n;
        out.push_back(line.substr(i, n));
        i += n;
    }
    return out;
}

void AutoType::describe(engine::ClassBuilder<AutoType>& c) {
    c.field("Fade_Obj", &AutoType::Fade_Obj)
        .field("txt", &AutoType::txt)
        .field("story", &AutoType::story)
        .field("WinTrigger", &AutoType::WinTrigger)
        .field("Text_Speed", &AutoType::Text_Speed)
        .field("Next_Line_Wait", &AutoType::Next_Line_Wait)
        .routine("PlayText", &AutoType::PlayText);
}

// Without a label the story is not shown, but its end (the win, the fade) still comes.
void AutoType::on_start() {
    if (txt)
        txt->text.clear();
    else
        engine::log::error("AutoType on '{}': txt is not set", engine::path_of(game_object()));
    start_routine("PlayText");
}

engine::Routine AutoType::PlayText() {
    // The loops hold references into `story` across the waits, so the vector must not be resized
    // while the text is typing.
    for (const std::string& line : story) {
        for (const std::string& character : utf8_characters(line)) {
            if (txt) txt->text += character;
            co_await engine::wait_seconds(Text_Speed);
        }
        // The wait comes before the clear so that the finished line can be read; the last line
        // gets the same pause before the win.
        co_await engine::wait_seconds(Next_Line_Wait);
        if (txt) txt->text.clear();
    }
    if (WinTrigger) {
        if (GameManager::GM)
            GameManager::GM->levelComplete(0);
        else
            engine::log::error("AutoType on '{}': the story won, but there is no race director",
                               engine::path_of(game_object()));
    }
    if (Fade_Obj) Fade_Obj->set_active(true);
}

void AutoType_Org::describe(engine::ClassBuilder<AutoType_Org>& c) {
    c.field("txt", &AutoType_Org::txt).field("story", &AutoType_Org::story).routine("PlayText", &AutoType_Org::PlayText);
}

void AutoType_Org::on_create() {
    if (!txt) txt = get_component<engine::Text>();
    if (!txt) engine::log::error("AutoType_Org on '{}': no Text on its object", engine::path_of(game_object()));
}

void AutoType_Org::on_activate() {
    if (txt) start_routine("PlayText");
}

void AutoType_Org::on_deactivate() {
    if (txt) txt->text.clear();
    // Without this a routine still waiting could go on typing onto the label just cleared.
    stop_routine("PlayText");
}

engine::Routine AutoType_Org::PlayText() {
    // A replay starts from an empty label instead of appending to what it already holds.
    if (txt) txt->text.clear();
    for (const std::string& line : story) {
        for (const std::string& character : utf8_characters(line)) {
            if (txt) txt->text += character;
            co_await engine::wait_seconds(character_seconds);
        }
        if (txt) txt->text += " \n";
    }
}

}  // namespace game
