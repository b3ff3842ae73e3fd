/*
 * Reads content files below a root folder, joining a name to the root only after the name check
 * has passed. A read tells a missing file from one that is present but unusable, and then loads it
 * through read_at_most, which enforces the size limit.
 */
#include "engine/content/folder_source.h"

#include "engine/content/content_name.h"
#include "engine/core/bounded_read.h"
#include "engine/core/input_limits.h"

#include <algorithm>
#include <fstream>

namespace engine {

FolderSource::FolderSource(std::filesystem::path root)
    : root_(std::move(root)), label_("content folder " + root_.string()) {}

bool FolderSource::contains(std::string_view file) const {
    if (outside_content(file)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(root_ / std::filesystem::path(file), ec);
}

ContentRead FolderSource::read(std::string_view file) const {
    ContentRead out;
    if (outside_content(file)) return out;
    const auto path = root_ / std::filesystem::path(file);
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // A failed status query counts as not found, which lets the mounts go on to the next source.
    if (ec || !std::filesystem::exists(status)) return out;
    out.found = true;
    const std::string name = limits::shorten(file);
    // Something other than a regular file, such as a directory, is reported as found with an
    // error.
    if (!std::filesystem::is_regular_file(status)) {
        out.error = name + ": not a regular file in " + label_;
        return out;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        out.error = name + ": cannot open " + path.string();
        return out;
    }
    // The file may grow between the check and the read: the read itself stops past the limit.
    const auto size = std::filesystem::file_size(path, ec);
    // The size is only a hint for the first read, so a failed size query passes 0 and the read
    // still works.
    if (!read_at_most(in, limits::max_content_file_bytes, out.bytes, ec ? 0 : std::size_t(size))) {
        // After an overrun the buffer holds the limit plus one byte; no partial content is handed
        // out.
        out.bytes.clear();
        out.error = name + ": larger than the limit of " + std::to_string(limits::max_content_file_bytes) + " bytes";
    }
    return out;
}

std::vector<std::string> FolderSource::list(std::string_view folder) const {
    std::vector<std::string> names;
    if (outside_content(folder)) return names;
    std::error_code ec;
    // A missing folder sets ec in the constructor, so the loop never runs and the list is empty.
    for (std::filesystem::directory_iterator it(root_ / std::filesystem::path(folder), ec), end; !ec && it != end;
         it.increment(ec))
        if (it->is_regular_file(ec)) names.push_back(std::string(folder) + "/" + it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace engine
