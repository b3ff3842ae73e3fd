#pragma once
// Content names: relative paths of plain parts, the same in a folder and in a bundle.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Why a content file name would leave the content folder: an absolute path, a '..', '.'
// or empty part, a backslash or NUL; nothing when it is a plain relative path.
std::optional<std::string> outside_content(std::string_view name);

}  // namespace engine
