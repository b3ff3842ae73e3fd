// The automation script parser and the runner's value handling against hostile scripts:
// each a one-line error (the line shortened), never a conversion out of range, a stack
// overflow in std::regex or gigabytes of commands.

#include "app/automation/dump.h"
#include "app/automation/script.h"
#include "engine/prefs/pref_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using ::testing::HasSubstr;
namespace L = app::script_limits;

// Feeds oversized and malformed input to the script parser, the regex helpers, the script file
// reader and the preference dump, and checks that each comes back with a short message or a
// bounded answer. Parser cases go through parse_error, which fails the test if the text parses and
// otherwise hands back the message for a substring check. Patterns are measured by
// regex_beyond_limits before they are compiled, while match_regex limits the text they are matched
// against. Failure output quotes only the first 80 characters of a script, since some run to a
// megabyte.
std::string parse_error(const std::string& text) {
    std::string error;
    EXPECT_FALSE(app::parse_script(text, "t.script", error)) << text.substr(0, 80);
    return error;
}

TEST(ScriptParser, HostileNumbersAreErrors) {
    // The second string need only occur in the message. Rows that begin with t.script:1 also pin
    // its layout: file, line number and the line itself, then the reason on an indented second
    // line. 9007199254740994 is 2^53 + 2, beyond the range where a double holds every whole
    // number, so it is refused although it is whole.
    const std::pair<const char*, const char*> cases[] = {
        {"frames 1e300", "t.script:1: frames 1e300\n  expected a number of frames from 0 to 10000000, found '1e300'"},
        {"frames -1", "expected a number of frames"},
        {"frames 2.5", "a number of frames is whole"},
        {"wait nan", "t.script:1: wait nan\n  expected a number of seconds from 0 to 86400, found 'nan'"},
        {"wait inf", "found 'inf'"},
        {"wait -inf", "found '-inf'"},
        {"wait 1e999", "found '1e999'"},
        {"wait 100000", "found '100000'"},
        {"until frame > 1 timeout nan", "expected a timeout in seconds"},
        {"until frame > 1 timeout 1e300", "at most 86400"},
        {"expect pref int K 1e300", "expected a whole number for the int preference, found '1e300'"},
        {"expect pref int K 9007199254740994", "expected a whole number for the int preference"},
        {"expect pref int K nan", "expected a number for the int preference, found 'nan'"},
        {"expect pref float K inf", "expected a number for the float preference, found 'inf'"},
    };
    for (const auto& [line, error] : cases) EXPECT_THAT(parse_error(line), HasSubstr(error)) << line;
}

TEST(ScriptParser, NonFiniteLiteralsStayWords) {
    for (const char* word : {"nan", "inf", "-inf", "1e999"}) {
        const engine::Value v = app::parse_literal(word, false);
        ASSERT_TRUE(v.is_string()) << word;
        EXPECT_EQ(v.as_string(), word);
    }
    // 1e300 is below the largest double, about 1.8e308, so it becomes a number; 1e999 above is
    // past it and stays text.
    EXPECT_EQ(app::parse_literal("1e300", false), engine::Value(1e300));
}

TEST(ScriptParser, HostileRegularExpressionsAreRefusedBeforeCompiling) {
    // Each pattern is meant to trip one limit. The 400 nested groups take 800 characters, under
    // the length limit, so depth refuses them. Repeats multiply through nesting: {99} inside {99}
    // gives 9801 atoms, and three nested {1000} give a thousand million. The 20-digit count does
    // not fit in 64 bits and must still count as too many.
    const std::pair<std::string, const char*> cases[] = {
        {std::string(L::max_regex_bytes + 1, 'a'), "longer than 1000 characters"},
        {std::string(400, '(') + std::string(400, ')'), "groups nest deeper than 16"},
        {std::string(17, '(') + "a" + std::string(17, ')'), "groups nest deeper than 16"},
        {"((a{1000}){1000}){1000}", "more than 2000 atoms"},
        {"a{99999999999999999999}", "more than 2000 atoms"},
        {"(((a?){99}){99})", "more than 2000 atoms"},
        {"(((((a*)*)*)*)*){5000}", "more than 2000 atoms"},
    };
    for (const auto& [pattern, why] : cases) {
        auto refused = app::regex_beyond_limits(pattern);
        ASSERT_TRUE(refused) << pattern.substr(0, 80);
        EXPECT_THAT(*refused, HasSubstr(why)) << pattern.substr(0, 80);
        // The parser has to apply the same limits, so a script cannot reach the regex compiler
        // with a pattern the direct check refuses.
        const std::string error = parse_error("expect scene.name ~ \"" + pattern + "\"");
        EXPECT_THAT(error, HasSubstr(why));
        EXPECT_LT(error.size(), 400u) << error;
    }
    // These sit just inside the limits or only look like groups: 16 levels are allowed where 17
    // are not, and a parenthesis that is escaped or in a character class opens no group.
    const std::string accepted[] = {"^Rival", "^Sec(onds)?: [0-9]{2}$", "(a|b)*c+?", "[(]{3}", "\\(\\(\\(", "x{0,999}",
                                    std::string(16, '(') + "a" + std::string(16, ')')};
    for (const std::string& pattern : accepted)
        EXPECT_FALSE(app::regex_beyond_limits(pattern)) << pattern;
}

// std::regex recurses about once per character it matches: the longest text it is given
// must not overflow the stack (the sanitizer build has the largest frames), a longer one
// is refused with the reason.
TEST(ScriptParser, RegularExpressionsMatchTextsUpToTheLimitOnly) {
    const std::regex pattern = app::compile_regex("^(a|b)*$");
    std::string found;
    EXPECT_TRUE(app::match_regex(std::string(L::max_match_text, 'a'), pattern, found));
    EXPECT_FALSE(app::match_regex(std::string(L::max_match_text + 1, 'a'), pattern, found));
    // A refusal returns false just as a mismatch does, so the reason is passed back in found.
    EXPECT_THAT(found, HasSubstr("2001 characters, more than the 2000"));
}

// A pattern that backtracks exponentially in a depth-first matcher (2^40 steps here): a
// script's condition must still come back.
TEST(ScriptParser, RegularExpressionsDoNotBacktrackExponentially) {
    std::string found;
    // Nothing here measures time: a matcher that tried every split would show up as a test that
    // does not end.
    EXPECT_FALSE(app::match_regex(std::string(40, 'a'), app::compile_regex("(a|a)*b"), found));
    EXPECT_TRUE(app::match_regex(std::string(40, 'a') + "b", app::compile_regex("^(a|a)*b$"), found));
}

// compile_regex + match_regex find the pattern anywhere, as std::regex_search does.
TEST(ScriptParser, RegularExpressionsSearchTheWholeText) {
    const struct {
        const char* pattern;
        const char* text;
        bool found;
    } cases[] = {
        {"^Rival", "Rival One", true}, {"^Rival", "The Rival", false}, {"One$", "Rival One", true},
        {"One$", "One Rival", false},  {"i|z", "Rival", true},         {"", "", true},
        {"a.c", "xxabcxx", true},      {"a.c", "a\nc", false},         {"Seconds: 0[0-9]", "Seconds: 09", true},
        {"\\d{3}", "ab12c", false},  {"b$|^x", "ab", true},          {"(?:ab)+$", "xabab", true},
    };
    for (const auto& c : cases) {
        std::string found;
        EXPECT_EQ(app::match_regex(c.text, app::compile_regex(c.pattern), found), c.found) << c.pattern << " in " << c.text;
        // The same expectation is held against the standard search, so a wrong row in the table
        // fails too instead of becoming the rule.
        EXPECT_EQ(std::regex_search(c.text, std::regex(c.pattern)), c.found) << c.pattern << " in " << c.text;
    }
}

TEST(ScriptParser, ScriptSizeLineLengthAndCommandCountAreLimited) {
    // At 100011 bytes this line is far over the line limit but well under the script limit, so it
    // is the line check that answers. In the table it stands second, to check the line number as
    // well.
    const std::string big_line = "frobnicate " + std::string(100 * 1000, 'x');
    const struct {
        const char* what;
        std::string text;
        const char* error;
    } cases[] = {
        {"a line past the limit", "wait 1\n" + big_line + "\n", "t.script:2: frobnicate xxxxx"},
        {"too many commands", [] {
             std::string s;
             // The <= writes one command more than allowed. At 9 bytes a line that is 900009
             // bytes, still below the script size limit, so the command count is what stops it.
             for (std::size_t i = 0; i <= L::max_commands; ++i) s += "frames 0\n";
             return s;
         }(),
         "t.script:100001: frames 0\n  a script holds at most 100000 commands"},
        {"a script past the size limit", std::string(L::max_bytes + 1, '#'), "t.script: a script is at most 1048576 bytes"},
    };
    for (const auto& c : cases) {
        const std::string error = parse_error(c.text);
        EXPECT_THAT(error, HasSubstr(c.error)) << c.what;
        EXPECT_LT(error.size(), 300u) << c.what << ": " << error.substr(0, 300);
    }
    // The command is unknown too, but the length is reported first. The next two lines stay under
    // 4096 bytes and so get as far as the command and its argument.
    EXPECT_THAT(parse_error(big_line), HasSubstr("…\n  a line is at most 4096 bytes"));
    EXPECT_THAT(parse_error("frobnicate " + std::string(3000, 'y')), HasSubstr("unknown command 'frobnicate'"));
    EXPECT_THAT(parse_error("bot " + std::string(3000, 'y')), HasSubstr("found '" + std::string(80, 'y') + "…'"));
}

TEST(ScriptParser, AScriptFileIsReadUpToTheLimit) {
    const auto file = std::filesystem::temp_directory_path() / "dragrace-script-limit.script";
    std::string text, error;
    // The temporary stream is closed at the end of the statement, so the whole file is on disk
    // before it is read. The second write below truncates it.
    std::ofstream(file) << std::string(L::max_bytes + 1, '#');
    EXPECT_FALSE(app::read_script_text(file.string(), text, error));
    EXPECT_THAT(error, HasSubstr("a script is at most 1048576 bytes"));
    std::ofstream(file) << "wait 1\n";
    EXPECT_TRUE(app::read_script_text(file.string(), text, error)) << error;
    EXPECT_EQ(text, "wait 1\n");
    std::filesystem::remove(file);
    EXPECT_FALSE(app::read_script_text(file.string(), text, error));
}

// A damaged store or a game string may hold bytes that are not UTF-8: dumps and messages
// show them as U+FFFD instead of stopping the run.
TEST(Dump, InvalidUtf8InThePreferenceStoreIsReplaced) {
    auto prefs = engine::PrefStore::open_in_memory();
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // escape.
    prefs->set_string("name", "a\xff" "b");
    // A lead byte with nothing after it, used as a key: keys need the replacement as much as
    // values do.
    prefs->set_string("\xc3", "key");
    const std::string dumped = engine::to_json(app::dump_prefs(*prefs), 2);
    // EF BF BD is U+FFFD in UTF-8; one bad byte becomes one such character and its neighbours are
    // kept.
    EXPECT_THAT(dumped, HasSubstr("\"name\": \"a\xEF\xBF\xBD" "b\""));
    EXPECT_THAT(dumped, HasSubstr("\"\xEF\xBF\xBD\": \"key\""));
    EXPECT_EQ(app::pref_text(prefs->entries().front()), "string \"a\xEF\xBF\xBD" "b\"");
}

}  // namespace
