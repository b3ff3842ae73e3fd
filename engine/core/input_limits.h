#pragma once
// Limits on what the engine reads from files and scripts. Real content stays far below each
// (docs/CONVENTIONS.md lists them with the figures of today's content); past one, a reader
// answers with an error line instead of running out of memory or stack.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::limits {

inline constexpr std::size_t max_content_file_bytes = 4 * 1024 * 1024;  // one JSON content file
inline constexpr int max_json_depth = 64;                              // nested lists and objects
inline constexpr std::size_t max_json_string_bytes = 64 * 1024;        // one string or key
inline constexpr std::size_t max_message_input = 80;                   // characters of input quoted in a message
// Animation clips and sounds: lengths, key and event times, in seconds.
inline constexpr double min_clip_seconds = 0.001;
inline constexpr double max_clip_seconds = 3600;

// `text` as a message may quote it: at most `max_chars` characters (then "…"), cut on a
// character boundary, with control characters and bytes that are not UTF-8 shown as '?'.
std::string shorten(std::string_view text, std::size_t max_chars = max_message_input);

}  // namespace engine::limits
