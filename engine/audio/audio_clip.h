#pragma once
// AudioClip: a named sound and its length. The samples are made by the output that plays
// it; sources only need the length to know when a one-shot sound is over.
//
// A clip table file holds { "clips": [ { "name": "TireScreech", "length": 1.25 }, ... ] }.

#include "engine/core/value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct AudioClip {
    std::string name;
    float length = 0;  // seconds at pitch 1
};

// Reads a parsed clip table; errors name `file`, the entry and what is wrong.
[[nodiscard]] std::optional<std::vector<AudioClip>> parse_clip_table(const Value& document, std::string_view file,
                                                                     std::string& error);

}  // namespace engine
