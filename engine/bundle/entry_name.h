#pragma once
// Names of entries inside a bundle: relative paths with '/' between parts, which can never point
// outside the bundle when a reader maps them onto a folder-like namespace.

#include <string>
#include <string_view>

namespace engine::bundle {

// Empty when `name` is a valid entry name; otherwise why it is not ("contains '..'").
// Refused: empty, too long, absolute, a backslash, a NUL or other control character, an empty,
// "." or ".." part (so also a trailing '/').
std::string entry_name_problem(std::string_view name);

// `name` for an error line: bytes outside printable ASCII as \xNN, so a hostile name cannot
// break the line or the terminal.
std::string printable_name(std::string_view name);

}  // namespace engine::bundle
