#pragma once
// Automation scripts: plain text, one command a line, '#' starts a comment. The whole
// script is parsed before anything runs, so a syntax error never leaves a half-run game.
//
//   wait S | frames N | until COND [timeout S] | expect COND
//   click X | press X | release X | key NAME | bot POLICY | load NAME
//   set VALUE LITERAL | dump prefs|scene|events | screenshot FILE
//
// Objects (X): a path from a root ("Canvas/InGame/Btn_Pause"), "@Class.field" (the object a
// field of the first live Class refers to) or "handler:Class.Method" (the live button whose
// click binding calls that method).
// Values: "@Class.field" (first live component), "Class.field" (a static), with dotted
// sub-fields, or the engine's "time.scale", "time.game", "time.real", "frame",
// "scene.name", "scene.index".
// Conditions: active X | inactive X | scene NAME | text X "..." | text X ~ "REGEX" |
//   pref int|float|string KEY VALUE | pref absent KEY | VALUE OP LITERAL (== != < <= > >= ~).

#include "engine/core/value.h"

#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace app {

struct Condition {
    enum class Kind { Active, Inactive, Scene, Text, TextMatches, Pref, PrefAbsent, Compare };
    Kind kind = Kind::Active;
    std::string subject;       // object, scene name, pref key or value name
    std::string pref_type;     // "int", "float", "string"
    std::string op;            // for Compare
    engine::Value literal;     // for Compare, Text, Pref
    std::optional<std::regex> pattern;
};

struct Command {
    enum class Kind { Wait, Frames, Until, Expect, Click, Press, Release, Key, Bot, Load, Set, Dump, Screenshot };
    Kind kind = Kind::Wait;
    int line = 0;
    std::string text;          // the line as written, for messages
    std::string argument;      // object, key, policy, scene, value name, dump subject, file
    double number = 0;         // seconds or frames
    double timeout = 30;       // for until
    engine::Value literal;     // for set
    Condition condition;       // for until and expect
};

struct Script {
    std::string file;
    std::vector<Command> commands;
};

// What a script may hold; real scripts stay far below (docs/CONVENTIONS.md).
namespace script_limits {
inline constexpr std::size_t max_bytes = 1024 * 1024;
inline constexpr std::size_t max_line_bytes = 4096;
inline constexpr std::size_t max_commands = 100000;
inline constexpr double max_seconds = 86400;       // wait and timeout
inline constexpr double max_frames = 10000000;     // frames
inline constexpr double max_whole_number = 9007199254740992.0;  // 2^53: pref int literals stay exact
inline constexpr std::size_t max_regex_bytes = 1000;
inline constexpr int max_regex_depth = 16;         // groups inside groups
inline constexpr double max_regex_size = 2000;     // atoms, counting each repetition
inline constexpr std::size_t max_match_text = 2000;  // characters a regex is matched against
}  // namespace script_limits

// Reads a script file of at most script_limits::max_bytes. False, with the reason.
bool read_script_text(const std::string& file, std::string& text, std::string& error);

// Parses the whole text. On a syntax error returns nullopt and sets `error` to
// "FILE:LINE: LINE\n  what is wrong", the line and quoted words shortened to 80 characters.
std::optional<Script> parse_script(const std::string& text, const std::string& file, std::string& error);

// Why a regular expression is refused before it is compiled (std::regex recurses over its
// pattern and its repetitions): too long, groups nested too deep, or too many atoms once
// repetitions are counted. Nothing when it is within the limits.
std::optional<std::string> regex_beyond_limits(const std::string& pattern);

// A script's regular expression, made for match_regex: compiled where the library allows
// for matching in linear time (libstdc++'s breadth-first matcher: no back-references, a
// recursion as deep as the pattern rather than the text, no exponential backtracking).
// Throws std::regex_error like std::regex.
std::regex compile_regex(const std::string& pattern);

// Whether `pattern` (from compile_regex) occurs in `text`. A text longer than
// script_limits::max_match_text is not matched: false, with the reason added to `found`.
bool match_regex(const std::string& text, const std::regex& pattern, std::string& found);

// Parses a literal as the script writes it: "quoted text", true, false, null, numbers,
// and bare words as text.
engine::Value parse_literal(const std::string& token, bool quoted);

}  // namespace app
