/*
 * Runs a script against the game one command at a time and stops at the first that fails. execute
 * carries out a command, and the waiting ones advance the game through frame, where the bot acts
 * before the game does. holds judges the conditions of expect and until and describes what it saw,
 * which becomes the error text. Time is counted in two ways: by the world's real clock when the
 * runtime supplies its own frame function, otherwise in fixed steps.
 */
#include "app/automation/runner.h"

#include "app/automation/dump.h"
#include "app/automation/naming.h"
#include "engine/core/input_limits.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

#include <fmt/format.h>

#include <cmath>
#include <iostream>

namespace app {

// The step is the inverse of fps, so fps must be above zero; 50 gives steps of 0.02 s.
Runner::Runner(Runtime& runtime, int fps, std::ostream& out) : rt_(runtime), step_(1.0f / float(fps)), out_(out) {}

// The bot goes first so that its presses are in place when the frame runs. rt_.frame, where set,
// replaces the fixed step.
void Runner::frame() {
    bot_.before_frame(rt_);
    if (rt_.frame)
        rt_.frame();
    else
        rt_.world.step(step_);
}

// Returns 1 after a failed command, with its file and line on stderr. A game that quits ends the
// run early but still gives 0.
int Runner::run(const Script& script) {
    for (std::size_t i = 0; i < script.commands.size(); ++i) {
        const Command& c = script.commands[i];
        std::string error;
        if (!execute(c, error)) {
            std::cerr << script.file << ":" << c.line << ": " << c.text << "\n  " << error << "\n";
            return 1;
        }
        // The application ends after the frame that asked for it, as it does in a window.
        if (rt_.world.quit_requested() && !rt_.world.has_quit()) frame();
        if (rt_.world.has_quit()) {
            // With 10 commands and a quit during the third, i is 2 and 7 later ones are reported.
            out_ << script.file << ":" << c.line << ": the game quit at frame " << rt_.world.time().frame << "; "
                 << script.commands.size() - i - 1 << " later command(s) not run\n";
            out_.flush();
            break;
        }
    }
    return 0;
}

namespace {

// Numbers compare as the game's floats do; everything else by its text.
int compare(const engine::Value& a, const engine::Value& b, bool& comparable) {
    // Values of different kinds clear this flag and return 1, so callers must look at it before
    // using the order.
    comparable = true;
    if (a.is_number() && b.is_number()) {
        // Narrowing both sides lets a script's 0.1 equal a field holding 0.1f, which as doubles
        // would differ.
        const float x = float(a.as_number()), y = float(b.as_number());
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.is_bool() && b.is_bool()) return int(a.as_bool()) - int(b.as_bool());
    if (a.is_string() && b.is_string()) return a.as_string().compare(b.as_string());
    if (a.is_null() && b.is_null()) return 0;
    comparable = false;
    return 1;
}

}  // namespace

// Returns whether the condition is met and leaves in found what was seen, or why the subject could
// not be resolved. Shortening affects the message alone; comparisons use the full values.
bool Runner::holds(const Condition& c, std::string& found) {
    using Kind = Condition::Kind;
    switch (c.kind) {
        case Kind::Active:
        case Kind::Inactive: {
            engine::GameObject* o = find_object(rt_, c.subject, found);
            // An object that cannot be found fails both conditions: a missing object does not
            // count as inactive.
            if (!o) return false;
            const bool active = o->active_in_hierarchy();
            found = c.subject + " is " + (active ? "active" : "inactive");
            return active == (c.kind == Kind::Active);
        }
        case Kind::Scene:
            found = "the scene is '" + rt_.scenes->active_name() + "'";
            return rt_.scenes->active_name() == c.subject;
        case Kind::Text:
        case Kind::TextMatches: {
            engine::GameObject* o = find_object(rt_, c.subject, found);
            if (!o) return false;
            auto* text = o->get_component<engine::Text>();
            if (!text) {
                found = c.subject + " has no Text";
                return false;
            }
            found = "the text is \"" + engine::limits::shorten(text->text) + "\"";
            return c.kind == Kind::Text ? text->text == c.literal.as_string() : match_regex(text->text, *c.pattern, found);
        }
        case Kind::PrefAbsent:
        case Kind::Pref: {
            const auto entries = rt_.prefs->entries();
            auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.key == c.subject; });
            if (it == entries.end()) {
                found = "no preference \"" + c.subject + "\"";
                return c.kind == Kind::PrefAbsent;
            }
            found = "\"" + engine::limits::shorten(c.subject) + "\" is " + engine::limits::shorten(pref_text(*it));
            if (c.kind == Kind::PrefAbsent) return false;
            // The stored type must match as well as the value: an int 3 does not satisfy a
            // condition that asks for a float 3.
            switch (it->type) {
                case engine::PrefType::Int:
                    return c.pref_type == "int" && double(it->int_value) == c.literal.as_number();
                case engine::PrefType::Float:
                    return c.pref_type == "float" && float(it->float_value) == float(c.literal.as_number());
                case engine::PrefType::String:
                    return c.pref_type == "string" && it->string_value == c.literal.as_string();
            }
            return false;
        }
        case Kind::Compare: {
            auto v = read_value(rt_, c.subject, found);
            if (!v) return false;
            found = c.subject + " is " + engine::limits::shorten(engine::to_json(*v));
            if (c.op == "~") return match_regex(value_text(*v), *c.pattern, found);
            bool comparable = false;
            const int order = compare(*v, c.literal, comparable);
            // Values of different kinds are unequal, so == fails and != holds, while the ordering
            // operators below fail with an explanation.
            if (c.op == "==") return comparable && order == 0;
            if (c.op == "!=") return !comparable || order != 0;
            if (!comparable) {
                found += ", which does not compare with " + engine::limits::shorten(engine::to_json(c.literal));
                return false;
            }
            if (c.op == "<") return order < 0;
            if (c.op == "<=") return order <= 0;
            if (c.op == ">") return order > 0;
            // The remaining operator is taken to be >=.
            return order >= 0;
        }
    }
    return false;
}

bool Runner::execute(const Command& c, std::string& error) {
    using Kind = Command::Kind;
    switch (c.kind) {
        case Kind::Wait: {
            if (rt_.frame) {  // real time
                // On a real clock the number of frames is unknown, so this runs until the time is
                // reached.
                const double until = rt_.world.time().real + c.number;
                while (rt_.world.time().real < until && !rt_.world.has_quit()) frame();
                return true;
            }
            // Rounds to the nearest frame: 0.5 s at a step of 0.02 is 25 frames, and a wait under
            // half a step runs none.
            const long frames = std::lround(c.number / step_);
            for (long i = 0; i < frames && !rt_.world.has_quit(); ++i) frame();
            return true;
        }
        case Kind::Frames:
            for (long i = 0; i < long(c.number) && !rt_.world.has_quit(); ++i) frame();
            return true;
        case Kind::Until: {
            const long limit = std::lround(c.timeout / step_);
            const double deadline = rt_.world.time().real + c.timeout;  // a window's clock is real
            std::string found;
            // The condition is tested before the first frame and once more after the last. With a
            // limit of 2 it is tested at i = 0, 1 and 2 with two frames between, so one that
            // already holds costs no frame.
            for (long i = 0;; ++i) {
                found.clear();
                if (holds(c.condition, found)) return true;
                if (rt_.frame ? rt_.world.time().real >= deadline : i >= limit) break;
                frame();
                // A quit fails the wait without another test; found still describes the state
                // before this last frame.
                if (rt_.world.has_quit()) {
                    error = "the game quit while waiting; " + found;
                    return false;
                }
            }
            error = fmt::format("timed out after {:g} s: {}", c.timeout, found);
            return false;
        }
        case Kind::Expect: {
            std::string found;
            if (holds(c.condition, found)) return true;
            error = found;
            return false;
        }
        case Kind::Click:
        case Kind::Press:
        case Kind::Release: {
            engine::GameObject* o = find_object(rt_, c.argument, error);
            if (!o) return false;
            auto* button = o->get_component<engine::Button>();
            if (!button) {
                error = c.argument + " has no Button";
                return false;
            }
            // The button itself decides whether it accepts the action; its false becomes the
            // command's failure.
            const bool done = c.kind == Kind::Click ? button->click() : c.kind == Kind::Press ? button->press() : button->release();
            if (!done) {
                error = c.kind == Kind::Release ? c.argument + " was not pressed"
                                                : c.argument + " does not take input (" +
                                                      (button->is_active_and_enabled() ? "not interactable" : "inactive") + ")";
                return false;
            }
            return true;
        }
        case Kind::Key:
            // No frame runs here, so the key lies in the input until a later command advances the
            // game.
            rt_.world.input().keys_down.push_back(c.argument);
            return true;
        case Kind::Bot:
            bot_.set_policy(rt_, *Bot::parse(c.argument));  // the parser checked the name
            return true;
        case Kind::Load:
            // A negative index means the scene is not listed; testing it first gives the script an
            // error instead of a load attempt.
            if (rt_.scenes->build_index(c.argument) < 0) {
                error = "scene '" + c.argument + "' is not in the scene list";
                return false;
            }
            rt_.scenes->load(c.argument);
            return true;
        case Kind::Set:
            return write_value(rt_, c.argument, c.literal, error);
        case Kind::Dump:
            // An argument other than these three names prints nothing and still succeeds.
            if (c.argument == "prefs") out_ << engine::to_json(dump_prefs(*rt_.prefs), 2) << "\n";
            if (c.argument == "scene") out_ << engine::to_json(dump_scene(rt_.world), 2) << "\n";
            if (c.argument == "events")
                out_ << engine::to_json(dump_events(*rt_.analytics, rt_.recorded_pages), 2) << "\n";
            out_.flush();
            return true;
        case Kind::Screenshot:
            // The screenshot function is optional in the runtime, so it is tested before the call.
            if (!rt_.screenshot) {
                error = "screenshot: there is no frame to save in headless mode";
                return false;
            }
            return rt_.screenshot(c.argument, error);
    }
    return false;
}

}  // namespace app
