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

// Parses the whole text. On a syntax error returns nullopt and sets `error` to
// "FILE:LINE: LINE: what is wrong".
std::optional<Script> parse_script(const std::string& text, const std::string& file, std::string& error);

// Parses a literal as the script writes it: "quoted text", true, false, null, numbers,
// and bare words as text.
engine::Value parse_literal(const std::string& token, bool quoted);

}  // namespace app
