/*
 * Decides whether a text is a plain web address, and formats a text for the log. is_web_address
 * first checks each byte, then splits off the scheme, the authority, the host and the port in that
 * order, and stops at the first fault with its reason in `why`. The later steps rely on the
 * earlier ones: by the time the text is split, it is known to be printable ASCII. On success `why`
 * is left as it was.
 */
#include "engine/platform/web_address.h"

#include <algorithm>
#include <cctype>

namespace engine {

namespace {

// The cast matters here and in the tests below: the <cctype> functions are undefined for a
// negative char.
bool scheme_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// The characters of RFC 3986's grammar: unreserved, reserved and '%'. Quotes, '<', '>', '\',
// '^', '`', '{', '|' and '}' never appear in an address, and a browser's launcher should not
// be handed them.
bool url_char(char c) {
    constexpr std::string_view marks = "-._~:/?#[]@!$&'()*+,;=%";
    return std::isalnum(static_cast<unsigned char>(c)) || marks.find(c) != std::string_view::npos;
}

// A registered name or an IPv4 address; IPv6 hosts come in brackets.
bool host_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~';
}

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

}  // namespace

bool is_web_address(std::string_view url, std::string& why) {
    if (url.empty()) {
        why = "the address is empty";
        return false;
    }
    if (url.size() > max_web_address_length) {
        why = "the address is longer than " + std::to_string(max_web_address_length) + " characters";
        return false;
    }
    for (std::size_t i = 0; i < url.size(); ++i) {
        const char c = url[i];
        // Comes before url_char so that the message below can show the offending character as it
        // is.
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
            why = "the address holds a space, a control character or a non-ASCII byte";
            return false;
        }
        if (!url_char(c)) {
            why = std::string("the address holds '") + c + "', which no address may hold unencoded";
            return false;
        }
        // The length test comes first, so a '%' among the last two characters is refused without
        // reading past the end.
        if (c == '%' && (i + 2 >= url.size() || !std::isxdigit(static_cast<unsigned char>(url[i + 1])) ||
                         !std::isxdigit(static_cast<unsigned char>(url[i + 2])))) {
            why = "the address holds a '%' without two hex digits";
            return false;
        }
    }
    // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
    const auto colon = url.find(':');
    const std::string_view scheme = url.substr(0, colon);
    if (colon == std::string_view::npos || scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme[0])) ||
        !std::all_of(scheme.begin(), scheme.end(), scheme_char)) {
        why = "the address has no scheme";
        return false;
    }
    // Schemes ignore case, so "HTTPS" passes as "https".
    const std::string name = lower(scheme);
    if (name != "http" && name != "https") {
        why = "the scheme '" + std::string(scheme) + ":' is not http: or https:";
        return false;
    }
    const std::string_view rest = url.substr(colon + 1);
    if (!rest.starts_with("//")) {
        why = "the address has no '//' and host after '" + std::string(scheme) + ":'";
        return false;
    }
    // The authority ends at the first '/', '?' or '#'. With none of them, the count is still huge
    // after subtracting 2, and substr cuts it to the end of the text.
    const std::string_view authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    // An '@' further on, in the path or query, is allowed.
    if (authority.find('@') != std::string_view::npos) {
        why = "the address names a user before its host";
        return false;
    }
    const auto port = authority.rfind(':');
    // A bracketed host holds colons of its own, so it ends at ']' rather than at the last colon.
    // If the ']' is missing, npos + 1 wraps to 0 and the host comes out empty, which the next test
    // refuses.
    const std::string_view host = authority.substr(0, authority.starts_with('[') ? authority.find(']') + 1 : port);
    if (host.empty()) {
        why = "the address has no host";
        return false;
    }
    if (!host.starts_with('[') && !std::all_of(host.begin(), host.end(), host_char)) {
        why = "the address's host is not a name or a number";
        return false;
    }
    // Holds the colon too: "host:8080" leaves ":8080". The limit of 6 is therefore a colon and
    // five digits, and a colon with no digits passes. After a bracketed host, anything not
    // starting with ':' is refused.
    const std::string_view port_text = host.size() < authority.size() ? authority.substr(host.size()) : "";
    if (!port_text.empty() && (port_text[0] != ':' || port_text.size() > 6 ||
                               !std::all_of(port_text.begin() + 1, port_text.end(),
                                            [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))) {
        why = "the address's port is not a number";
        return false;
    }
    return true;
}

// A newline (0x0a) is written as the four characters \x0a, so the text cannot break the log line.
// Escaping '"' and '\' keeps the closing quote and the escapes unambiguous. The limit counts input
// bytes, so 200 escaped ones give 800 characters, and the dots after the quote mark a cut.
std::string quoted_address(std::string_view url) {
    constexpr std::size_t shown = 200;
    std::string out = "\"";
    for (const char c : url.substr(0, shown)) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7f || c == '"' || c == '\\') {
            static constexpr char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    out += url.size() > shown ? "\"..." : "\"";
    return out;
}

}  // namespace engine
