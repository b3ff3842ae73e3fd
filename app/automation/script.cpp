/*
 * Turns the text of an automation script into typed commands, or into one error that names the
 * offending line. parse_script cuts the text into lines, tokenize cuts a line into words, and
 * Parser matches the words against the command and condition forms to fill one Command. They share
 * an error string that starts empty for each line; parse_script treats a non-empty one as failure.
 * Patterns pass regex_beyond_limits before compile_regex, and match_regex later tests text against
 * the result. Object and value names are checked for shape alone, not looked up in a running game.
 */
#include "app/automation/script.h"

#include "engine/core/bounded_read.h"
#include "engine/core/input_limits.h"

#include <charconv>
#include <cmath>
#include <fstream>

namespace app {

namespace {

// The quoted flag is kept because later checks depend on it: a quoted 5 is text while a bare 5 is
// a number, and a quoted word such as "scene" or "timeout" is not taken as a keyword.
struct Token {
    std::string text;
    bool quoted = false;
};

// Splits a line into words; "double quotes" keep spaces, with \" and \\ inside them.
bool tokenize(const std::string& line, std::vector<Token>& out, std::string& error) {
    std::size_t i = 0;
    // '#' and '"' have their special meaning only where a token begins, so a#b is one word. A
    // closing quote ends its token at once: "a"b gives two tokens even without a space.
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        if (line[i] == '#') break;
        Token token;
        if (line[i] == '"') {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                // A backslash yields whatever character follows it, so the \d of a regular
                // expression is written \\d inside quotes. A backslash at the very end of the line
                // is kept as text, and the quote then counts as unterminated.
                if (c == '\\' && i < line.size()) {
                    token.text += line[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    token.text += c;
                }
            }
            if (!closed) {
                error = "unterminated quoted text";
                return false;
            }
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) token.text += line[i++];
        }
        // An empty pair of quotes also arrives here, so "" counts as an argument.
        out.push_back(std::move(token));
    }
    return true;
}

using engine::limits::shorten;
namespace L = script_limits;

// A finite number written in full ("nan", "inf" and 1e999 are not numbers here).
std::optional<double> parse_number(const std::string& text) {
    double value = 0;
    // from_chars ignores the locale and refuses a leading space or '+'. It may stop early, as
    // after the 5 in "5s", hence the comparison of end with the end of the text.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// The cast drops the decimals: to_string on the double itself would print 86400.000000.
std::string limit_text(double limit) { return std::to_string(static_cast<long long>(limit)); }

// Checks the form only: after an optional '@' there must be a dot that is neither first nor last.
// "A.b" passes, "A.", ".b" and "A.b." do not. The bare word "frame" is compared before the '@' is
// removed, so "@frame" is refused.
bool is_value_name(const std::string& name) {
    if (name == "frame") return true;
    const std::string body = name.starts_with('@') ? name.substr(1) : name;
    const auto dot = body.find('.');
    return dot != std::string::npos && dot > 0 && dot + 1 < body.size() && !body.ends_with('.');
}

// The prefix "handler:" is 8 characters long; what follows it must look like Class.Method. A name
// with neither prefix is taken as a path, for which being non-empty is enough.
bool is_object_name(const std::string& name) {
    if (name.starts_with("handler:")) return is_value_name(name.substr(8));
    if (name.starts_with('@')) return is_value_name(name);
    return !name.empty();
}

// Parses the tokens of one line. It needs at least one token, as command reads tokens_[0]
// unchecked; parse_script skips empty lines before coming here. parse_script also ignores the
// returned bool and looks at the error text, so each path that returns false has to set a
// non-empty message through fail.
class Parser {
public:
    Parser(std::vector<Token> tokens, std::string& error) : tokens_(std::move(tokens)), error_(error) {}

    bool command(Command& c) {
        const std::string& verb = tokens_[0].text;
        if (verb == "wait" || verb == "frames") {
            c.kind = verb == "wait" ? Command::Kind::Wait : Command::Kind::Frames;
            if (!count(2)) return false;
            // The two verbs differ in their upper limit and in the whole-number rule below; both
            // accept 0.
            const double most = verb == "wait" ? L::max_seconds : L::max_frames;
            auto n = parse_number(tokens_[1].text);
            if (!n || *n < 0 || *n > most)
                return fail("expected a number of " + std::string(verb == "wait" ? "seconds" : "frames") + " from 0 to " +
                            limit_text(most) + ", found '" + shorten(tokens_[1].text) + "'");
            if (verb == "frames" && *n != std::floor(*n)) return fail("a number of frames is whole");
            c.number = *n;
            return true;
        }
        if (verb == "until" || verb == "expect") {
            c.kind = verb == "until" ? Command::Kind::Until : Command::Kind::Expect;
            std::size_t end = tokens_.size();
            // The timeout is taken off the end before the condition is parsed. "until active X
            // timeout 5" has 5 tokens: end drops from 5 to 3 and condition sees tokens 1 and 2.
            // With "until timeout 5" the range becomes empty, which condition reports. After
            // "expect" the same words stay in the range and count as surplus arguments.
            if (verb == "until" && end >= 3 && tokens_[end - 2].text == "timeout" && !tokens_[end - 2].quoted) {
                auto t = parse_number(tokens_[end - 1].text);
                if (!t || *t <= 0 || *t > L::max_seconds)
                    return fail("expected a timeout in seconds, above 0 and at most " + limit_text(L::max_seconds) +
                                ", found '" + shorten(tokens_[end - 1].text) + "'");
                c.timeout = *t;
                end -= 2;
            }
            return condition(1, end, c.condition);
        }
        static const std::pair<const char*, Command::Kind> object_verbs[] = {
            {"click", Command::Kind::Click}, {"press", Command::Kind::Press}, {"release", Command::Kind::Release}};
        // These verbs share one form, so a further verb that takes a single object needs just a
        // row in the table.
        for (const auto& [name, kind] : object_verbs) {
            if (verb != name) continue;
            c.kind = kind;
            if (!count(2)) return false;
            if (!is_object_name(tokens_[1].text)) return fail("expected an object, found '" + shorten(tokens_[1].text) + "'");
            c.argument = tokens_[1].text;
            return true;
        }
        if (verb == "key" || verb == "load" || verb == "screenshot") {
            c.kind = verb == "key" ? Command::Kind::Key : verb == "load" ? Command::Kind::Load : Command::Kind::Screenshot;
            if (!count(2)) return false;
            // Key, scene and file names are stored as written; no check of them is made at this
            // stage.
            c.argument = tokens_[1].text;
            return true;
        }
        if (verb == "bot") {
            c.kind = Command::Kind::Bot;
            if (!count(2)) return false;
            const std::string& p = tokens_[1].text;
            if (p != "perfect" && p != "early" && p != "late" && p != "off")
                return fail("expected a bot policy (perfect, early, late, off), found '" + shorten(p) + "'");
            c.argument = p;
            return true;
        }
        if (verb == "set") {
            c.kind = Command::Kind::Set;
            if (!count(3)) return false;
            if (!is_value_name(tokens_[1].text))
                return fail("expected a value such as @Class.field, found '" + shorten(tokens_[1].text) + "'");
            c.argument = tokens_[1].text;
            // Quoting decides the type: set A.b 5 stores an integer, set A.b "5" stores text.
            c.literal = parse_literal(tokens_[2].text, tokens_[2].quoted);
            return true;
        }
        if (verb == "dump") {
            c.kind = Command::Kind::Dump;
            if (!count(2)) return false;
            const std::string& what = tokens_[1].text;
            if (what != "prefs" && what != "scene" && what != "events")
                return fail("expected prefs, scene or events, found '" + shorten(what) + "'");
            c.argument = what;
            return true;
        }
        return fail("unknown command '" + shorten(verb) + "'");
    }

private:
    bool fail(std::string message) {
        error_ = std::move(message);
        return false;
    }
    // n includes the verb itself, so the message subtracts one from both the expected and the
    // found number.
    bool count(std::size_t n) {
        if (tokens_.size() == n) return true;
        return fail("expected " + std::to_string(n - 1) + " argument" + (n == 2 ? "" : "s") + " after '" +
                    shorten(tokens_[0].text) + "', found " + std::to_string(tokens_.size() - 1));
    }

    // Parses the tokens in [from, end), head word included in n. Tokens from end onward belong to
    // the timeout, so indexing must stay below n. Keywords are tried first; whatever matches none
    // is read as VALUE OP LITERAL.
    bool condition(std::size_t from, std::size_t end, Condition& c) {
        const std::size_t n = end - from;
        if (n == 0) return fail("expected a condition");
        const Token& head = tokens_[from];
        auto args = [&](std::size_t wanted) {
            if (n == wanted) return true;
            return fail("'" + shorten(head.text) + "' takes " + std::to_string(wanted - 1) + " argument" +
                        (wanted == 2 ? "" : "s") + ", found " + std::to_string(n - 1));
        };
        if (!head.quoted && (head.text == "active" || head.text == "inactive")) {
            c.kind = head.text == "active" ? Condition::Kind::Active : Condition::Kind::Inactive;
            if (!args(2)) return false;
            c.subject = tokens_[from + 1].text;
            if (!is_object_name(c.subject)) return fail("expected an object, found '" + shorten(c.subject) + "'");
            return true;
        }
        if (!head.quoted && head.text == "scene") {
            c.kind = Condition::Kind::Scene;
            if (!args(2)) return false;
            c.subject = tokens_[from + 1].text;
            return true;
        }
        if (!head.quoted && head.text == "text") {
            // The guard covers a lone "text", which has no second token; the length checks below
            // then report it.
            c.subject = n >= 2 ? tokens_[from + 1].text : "";
            // An unquoted ~ with a pattern after it selects matching. With three tokens, text X ~
            // compares against the text "~" instead.
            if (n == 4 && tokens_[from + 2].text == "~" && !tokens_[from + 2].quoted) {
                c.kind = Condition::Kind::TextMatches;
                return regex(tokens_[from + 3].text, c);
            }
            c.kind = Condition::Kind::Text;
            if (n != 3) return fail("expected text X \"...\" or text X ~ \"REGEX\"");
            // Stored as text even when it looks like a number, unlike the literal of a comparison.
            c.literal = tokens_[from + 2].text;
            return true;
        }
        if (!head.quoted && head.text == "pref") {
            // "absent" stands where the type would be and takes no value, so this form has one
            // token fewer.
            if (n == 3 && tokens_[from + 1].text == "absent") {
                c.kind = Condition::Kind::PrefAbsent;
                c.subject = tokens_[from + 2].text;
                return true;
            }
            if (n != 4) return fail("expected pref int|float|string KEY VALUE or pref absent KEY");
            c.kind = Condition::Kind::Pref;
            c.pref_type = tokens_[from + 1].text;
            c.subject = tokens_[from + 2].text;
            const Token& v = tokens_[from + 3];
            if (c.pref_type == "string") {
                c.literal = v.text;
            } else if (c.pref_type == "int" || c.pref_type == "float") {
                auto number = parse_number(v.text);
                if (!number)
                    return fail("expected a number for the " + c.pref_type + " preference, found '" + shorten(v.text) + "'");
                // The test is on the value, not the spelling: 1e3 is accepted as an int, 1.5 is
                // not. The literal is stored as a double for both types, hence the bound up to
                // which doubles hold whole numbers exactly.
                if (c.pref_type == "int" && (*number != std::floor(*number) || std::fabs(*number) > L::max_whole_number))
                    return fail("expected a whole number for the int preference, found '" + shorten(v.text) + "'");
                c.literal = *number;
            } else {
                return fail("expected int, float, string or absent after 'pref', found '" + shorten(c.pref_type) + "'");
            }
            return true;
        }
        c.kind = Condition::Kind::Compare;
        // A mistyped keyword usually ends up here, which is why the message lists all the forms
        // rather than just VALUE OP LITERAL.
        if (n != 3) return fail("expected a condition (active, inactive, scene, text, pref or VALUE OP LITERAL)");
        c.subject = head.text;
        if (!is_value_name(c.subject)) return fail("expected a value such as @Class.field, found '" + shorten(c.subject) + "'");
        c.op = tokens_[from + 1].text;
        static const char* ops[] = {"==", "!=", "<", "<=", ">", ">=", "~"};
        if (std::find(std::begin(ops), std::end(ops), c.op) == std::end(ops))
            return fail("expected an operator (== != < <= > >= ~), found '" + shorten(c.op) + "'");
        const Token& literal = tokens_[from + 2];
        // The right side of ~ is a pattern whether or not it is quoted, so it skips parse_literal
        // and 42 stays text.
        if (c.op == "~") return regex(literal.text, c);
        c.literal = parse_literal(literal.text, literal.quoted);
        return true;
    }

    bool regex(const std::string& text, Condition& c) {
        // Has to come first: the compile below is what the limits protect.
        if (auto why = regex_beyond_limits(text)) return fail("regular expression \"" + shorten(text) + "\": " + *why);
        try {
            // Compiled for its errors and then dropped. Wrapping can hide a fault: a)(b is invalid
            // alone, but inside (?:...) it becomes (?:a)(b), which compiles.
            std::regex alone(text, std::regex::ECMAScript);  // errors in the pattern as written
            c.pattern = compile_regex(text);
        } catch (const std::regex_error& e) {
            return fail("bad regular expression \"" + shorten(text) + "\": " + e.what());
        }
        // Keeps the pattern as written, since the compiled one has been wrapped.
        c.literal = text;
        return true;
    }

    std::vector<Token> tokens_;
    // Refers to the caller's string, which must outlive the parser.
    std::string& error_;
};

}  // namespace

engine::Value parse_literal(const std::string& token, bool quoted) {
    if (quoted) return token;
    if (token == "true") return true;
    if (token == "false") return false;
    if (token == "null") return nullptr;
    // Integers are tried before doubles so that large ones stay exact. "5" gives an integer, "5.0"
    // a double, and 9223372036854775808, one past the 64-bit range, falls through to a double.
    std::int64_t i = 0;
    auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), i);
    if (ec == std::errc() && end == token.data() + token.size()) return i;
    if (auto d = parse_number(token)) return *d;
    return token;  // "nan", "inf" and 1e999 stay words: no field takes them as numbers
}

bool read_script_text(const std::string& file, std::string& text, std::string& error) {
    // Binary mode leaves line endings untouched; parse_script removes the '\r' itself.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the script " + file;
        return false;
    }
    // The read stops one byte past the limit, whatever kind of file it is (a pipe, a device).
    if (!engine::read_at_most(in, L::max_bytes, text)) {
        error = file + ": a script is at most " + std::to_string(L::max_bytes) + " bytes";
        return false;
    }
    return true;
}

// The (?:...) around the pattern keeps an alternation together: without it a|b would split the
// whole expression, surrounding parts included. [\s\S] is used because '.' does not match a line
// break. A pattern the library refuses throws from here, so callers handle std::regex_error.
std::regex compile_regex(const std::string& pattern) {
    // A search is a full match of the pattern with anything around it: one pass over the
    // text, where std::regex_search starts again at every character.
    const std::string around = "[\\s\\S]*(?:" + pattern + ")[\\s\\S]*";
#ifdef __GLIBCXX__
    // The depth-first matcher recurses once per character and backtracks exponentially.
    return std::regex(around, std::regex::ECMAScript | std::regex_constants::__polynomial);
#else
    return std::regex(around, std::regex::ECMAScript);
#endif
}

// A plain mismatch leaves found unchanged; only the length refusal adds to it. A text of exactly
// the limit is still matched.
bool match_regex(const std::string& text, const std::regex& pattern, std::string& found) {
    if (text.size() > L::max_match_text) {
        found += " (" + std::to_string(text.size()) + " characters, more than the " +
                 std::to_string(L::max_match_text) + " a regular expression is matched against)";
        return false;
    }
    return std::regex_match(text, pattern);
}

// Estimates the compiled size in one pass without building anything. In (ab){3} the group closes
// with 2 atoms and becomes the last atom of its parent; {3} counts as 4 copies, giving 8. The
// estimate may run high, and a malformed pattern can pass, since the compiler finds those errors.
std::optional<std::string> regex_beyond_limits(const std::string& pattern) {
    if (pattern.size() > L::max_regex_bytes)
        return "longer than " + std::to_string(L::max_regex_bytes) + " characters";
    // Sizes in atoms, each repetition counted: per open group, its total and its last atom.
    struct Group {
        double total = 0, last = 0;
    };
    // The first entry stands for the pattern outside any group and is never popped, so the nesting
    // depth is size() - 1.
    std::vector<Group> groups(1);
    bool after_quantifier = false;
    auto atom = [&](double size) {
        groups.back().total += size;
        groups.back().last = size;
        after_quantifier = false;
    };
    // The total already holds one copy of the last atom, so times - 1 more are added. last grows
    // too, which makes stacked repetitions multiply.
    auto repeat = [&](double times) {
        Group& g = groups.back();
        g.total += g.last * (times - 1);
        g.last *= times;
        after_quantifier = true;
    };
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char ch = pattern[i];
        if (ch == '\\') {
            // Skips the escaped character, so \( opens no group and \* repeats nothing.
            ++i;
            atom(1);
        } else if (ch == '[') {
            std::size_t j = i + 1;
            // Inside brackets the characters ( ) * + { have no special meaning, so the whole class
            // is skipped and counted as one atom.
            if (j < pattern.size() && pattern[j] == '^') ++j;
            while (j < pattern.size() && pattern[j] != ']') j += pattern[j] == '\\' ? 2 : 1;
            i = j;
            atom(1);
        } else if (ch == '(') {
            groups.emplace_back();
            if (int(groups.size()) - 1 > L::max_regex_depth)
                return "groups nest deeper than " + std::to_string(L::max_regex_depth);
            after_quantifier = false;
        } else if (ch == ')') {
            if (groups.size() == 1) continue;  // the compiler reports it
            const double size = groups.back().total;
            groups.pop_back();
            atom(size);
        } else if (ch == '*' || ch == '+' || ch == '?') {
            // In a+? the '?' changes how the '+' matches, not how often, so it adds no size.
            if (ch == '?' && after_quantifier) {
                after_quantifier = false;  // a lazy quantifier
                continue;
            }
            repeat(2);
        } else if (ch == '{') {
            // Takes the largest number between the braces: {2,5} gives 5, since the comma resets
            // number. The cap of 1e12 keeps a long run of digits finite and is still far above the
            // size limit.
            double most = 0, number = 0;
            std::size_t j = i + 1;
            for (; j < pattern.size() && pattern[j] != '}'; ++j) {
                if (pattern[j] >= '0' && pattern[j] <= '9')
                    number = std::min(number * 10 + (pattern[j] - '0'), 1e12);
                else
                    number = 0;
                most = std::max(most, number);
            }
            i = j;
            repeat(most + 1);
        } else if (ch != '|' && ch != '^' && ch != '$') {
            atom(1);
        }
        // Open groups hold atoms not yet passed to their parent, so all of them are summed.
        // Checking after each step ends the scan as soon as the limit is passed.
        double total = 0;
        for (const Group& g : groups) total += g.total;
        if (total > L::max_regex_size)
            return "more than " + limit_text(L::max_regex_size) + " atoms once repetitions are counted";
    }
    return std::nullopt;
}

std::optional<Script> parse_script(const std::string& text, const std::string& file, std::string& error) {
    Script script{file, {}};
    if (text.size() > L::max_bytes) {
        error = file + ": a script is at most " + std::to_string(L::max_bytes) + " bytes";
        return std::nullopt;
    }
    // Blank and comment lines are counted too, so the number agrees with the one an editor shows.
    int number = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        // Copies at most one byte over the limit, enough to detect an overlong line without
        // copying all of it. The extra byte also leaves room for the '\r' of a line that is
        // exactly at the limit.
        std::string line = text.substr(start, std::min(end - start, L::max_line_bytes + 1));
        // Steps over the newline. Without a final newline end equals text.size(), and start moves
        // past it to end the loop.
        start = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<Token> tokens;
        std::string why;
        if (line.size() > L::max_line_bytes)
            why = "a line is at most " + std::to_string(L::max_line_bytes) + " bytes";
        else if (tokenize(line, tokens, why) && tokens.empty())
            continue;
        else if (script.commands.size() == L::max_commands)
            why = "a script holds at most " + std::to_string(L::max_commands) + " commands";
        Command c;
        c.line = number;
        c.text = shorten(line);
        // Skipped when the line has already failed, so the earlier reason is the one reported.
        if (why.empty()) Parser(std::move(tokens), why).command(c);
        if (!why.empty()) {
            error = file + ":" + std::to_string(number) + ": " + c.text + "\n  " + why;
            return std::nullopt;
        }
        script.commands.push_back(std::move(c));
    }
    return script;
}

}  // namespace app
