/*
 * Checks entry names, first byte by byte and then part by part between slashes, and escapes names
 * for error lines.
 */
#include "engine/bundle/entry_name.h"

#include "engine/bundle/bundle_limits.h"

namespace engine::bundle {

std::string entry_name_problem(std::string_view name) {
    if (name.empty()) return "is empty";
    if (name.size() > max_entry_name_bytes) return "is longer than " + std::to_string(max_entry_name_bytes) + " bytes";
    if (name.front() == '/') return "is an absolute path";
    for (char c : name) {
        if (c == '\\') return "contains a backslash";
        if (c == '\0') return "contains a NUL byte";
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "contains a control character";
    }
    std::size_t start = 0;
    // The bound is <= so that a trailing '/' is caught: "a/" starts its second round at 2, which
    // equals the size, and finds an empty part. After the last part, start is size + 1 and the
    // loop ends.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part.empty()) return "has an empty path part";
        if (part == ".") return "contains '.' as a path part";
        if (part == "..") return "contains '..'";
        start = end + 1;
    }
    return {};
}

std::string printable_name(std::string_view name) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (char c : name.substr(0, 2 * max_entry_name_bytes)) {
        const auto b = static_cast<unsigned char>(c);
        // The backslash is escaped as well, so a name that really contains the text \x41 cannot be
        // mistaken for an escaped byte.
        if (b >= 0x20 && b < 0x7f && c != '\\') {
            out.push_back(c);
        } else {
            out += "\\x";
            out.push_back(digits[b >> 4]);
            out.push_back(digits[b & 0x0f]);
        }
    }
    if (name.size() > 2 * max_entry_name_bytes) out += "...";
    return out;
}

}  // namespace engine::bundle
