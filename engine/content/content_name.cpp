/*
 * Checks a name as text alone, without touching any disk or archive, and returns the first reason
 * to refuse it.
 */
#include "engine/content/content_name.h"

#include <algorithm>

namespace engine {

std::optional<std::string> outside_content(std::string_view name) {
    if (name.empty()) return "an empty file name";
    if (name.size() > 512) return "a file name longer than 512 bytes";
    if (name.find('\0') != std::string_view::npos || name.find('\\') != std::string_view::npos)
        return "a file name holds a NUL or a backslash";
    if (name.front() == '/') return "an absolute path; content names are relative to the content folder";
    // The bound is <= so that a trailing slash is seen: for "a/", start reaches 2, equal to the
    // size, and the empty last part is refused.
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return "a content name is a path of plain names inside the content folder (no '..', '.' or '//')";
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace engine
