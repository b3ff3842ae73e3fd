// Automation scripts: parse; every regular expression that passes is matched against its
// own line, and the first few against the longest text the runner matches (a search grows
// with the square of the text: matching every one would make slow inputs, not findings).

#include "app/automation/script.h"
#include "fuzz/fuzz_one.h"
#include "fuzz/verbose.h"

#include <string>

int fuzz_one(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto script = app::parse_script(std::string(reinterpret_cast<const char*>(data), size), "fuzz.script", error);
    if (!script) return fuzz::rejected(error);
    static const std::string long_text(app::script_limits::max_match_text, 'a');
    int long_matches = 2;
    for (const app::Command& c : script->commands) {
        engine::to_json(c.literal);
        engine::to_json(c.condition.literal);
        if (!c.condition.pattern) continue;
        std::string found;
        app::match_regex(c.text, *c.condition.pattern, found);
        if (long_matches-- > 0) app::match_regex(long_text, *c.condition.pattern, found);
    }
    return 0;
}
