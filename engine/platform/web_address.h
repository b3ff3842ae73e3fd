#pragma once
// The one test an address passes before anything outside the game opens it: an absolute
// http: or https: address with a host, made only of the characters of the address grammar
// (RFC 3986), '%' followed by two hex digits. Everything else (file:, javascript:, intent:, a
// scheme hidden behind spaces, user@host, quotes, backticks) is refused.

#include <string>
#include <string_view>

namespace engine {

inline constexpr std::size_t max_web_address_length = 2048;

// True when `url` is such an address; otherwise false, with the reason in `why`.
bool is_web_address(std::string_view url, std::string& why);

// `url` as one quoted, escaped, shortened line, for logging an address that was refused.
std::string quoted_address(std::string_view url);

}  // namespace engine
