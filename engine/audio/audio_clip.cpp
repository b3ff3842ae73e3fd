/*
 * Converts a parsed clip table into a list of clips, strictly. Entries are checked in order and
 * the first bad one sets `error` and drops the whole list, so a caller gets every clip or none. An
 * empty array is valid and gives an empty list, and repeated names are passed through.
 */
#include "engine/audio/audio_clip.h"

#include "engine/core/codec.h"
#include "engine/core/input_limits.h"

#include <fmt/format.h>

namespace engine {

std::optional<std::vector<AudioClip>> parse_clip_table(const Value& document, std::string_view file,
                                                       std::string& error) {
    // A document that is not an object ends up with the same error as one without a "clips" array.
    const Value* list = document.is_object() ? document.find("clips") : nullptr;
    if (!list || !list->is_array()) {
        error = std::string(file) + ": expected { \"clips\": [ ... ] }";
        return std::nullopt;
    }
    std::vector<AudioClip> clips;
    for (std::size_t i = 0; i < list->as_array().size(); ++i) {
        const Value& entry = list->as_array()[i];
        const std::string where = std::string(file) + ": clip " + std::to_string(i) + ": ";
        const Value* name = entry.find("name");
        const Value* length = entry.find("length");
        if (!entry.is_object() || !name || !name->is_string() || name->as_string().empty()) {
            error = where + "expected \"name\": a clip name, found " + describe_value(entry);
            return std::nullopt;
        }
        // The negated >= also rejects NaN, for which every ordered comparison is false; a plain <
        // test would let it through. Both limits themselves are accepted.
        if (!length || !length->is_number() || !(length->as_number() >= limits::min_clip_seconds) ||
            length->as_number() > limits::max_clip_seconds) {
            error = where + "'" + limits::shorten(name->as_string()) + "' needs \"length\": seconds from " +
                    fmt::format("{:g} to {:g}", limits::min_clip_seconds, limits::max_clip_seconds) +
                    (length ? ", found " + describe_value(*length) : std::string());
            return std::nullopt;
        }
        // Extra keys are errors, so an entry with a valid name and length plus a "volume" is
        // refused rather than half understood.
        for (const auto& [key, item] : entry.as_object()) {
            if (key != "name" && key != "length") {
                error = where + "unknown key '" + limits::shorten(key) + "'";
                return std::nullopt;
            }
        }
        clips.push_back({name->as_string(), float(length->as_number())});
    }
    return clips;
}

}  // namespace engine
