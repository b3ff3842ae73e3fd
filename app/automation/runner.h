#pragma once
// Runs a parsed automation script against a runtime, frame by frame, with the same input
// events a person's hands make. A failed command reports its line and what it found.

#include "app/automation/bot.h"
#include "app/automation/script.h"
#include "app/runtime.h"

#include <iosfwd>

namespace app {

class Runner {
public:
    Runner(Runtime& runtime, int fps, std::ostream& out);

    // 0 when every command passed; 1 at the first failure (reported on standard error).
    int run(const Script& script);

private:
    void frame();
    bool execute(const Command& c, std::string& error);
    bool holds(const Condition& c, std::string& found);

    Runtime& rt_;
    Bot bot_;
    float step_;
    std::ostream& out_;
};

}  // namespace app
