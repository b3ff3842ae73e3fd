#include "engine/content/bundle_source.h"

#include "engine/content/content_name.h"
#include "engine/core/input_limits.h"

#include <algorithm>

namespace engine {

BundleSource::BundleSource(std::unique_ptr<bundle::BundleArchive> archive, std::string label)
    : archive_(std::move(archive)), label_(std::move(label)) {}

bool BundleSource::contains(std::string_view file) const {
    return !outside_content(file) && archive_->contains(file);
}

ContentRead BundleSource::read(std::string_view file) const {
    ContentRead out;
    if (!contains(file)) return out;
    out.found = true;
    std::lock_guard lock(reading_);
    auto entry = archive_->read(file);
    if (!entry) {
        out.error = limits::shorten(file) + ": " + entry.error;
        return out;
    }
    if (entry.bytes.size() > limits::max_content_file_bytes) {
        out.error = limits::shorten(file) + ": larger than the limit of " +
                    std::to_string(limits::max_content_file_bytes) + " bytes in " + label_;
        return out;
    }
    out.bytes.assign(entry.bytes.begin(), entry.bytes.end());
    return out;
}

std::vector<std::string> BundleSource::list(std::string_view folder) const {
    std::vector<std::string> names;
    const std::string prefix = std::string(folder) + "/";
    for (const auto& entry : archive_->entries()) {
        const std::string_view name = entry.name;
        if (name.size() > prefix.size() && name.starts_with(prefix) &&
            name.find('/', prefix.size()) == std::string_view::npos)
            names.push_back(entry.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace engine
