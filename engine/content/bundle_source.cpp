/*
 * Serves content files out of an opened archive, and opens such an archive from a file on disk. A
 * read passes the name check, then the archive lookup, then inflates the entry under a lock and
 * copies it into the result. Opening a file checks its kind and size before allocating memory, and
 * a failure at any step gives null and an error line.
 */
#include "engine/content/bundle_source.h"

#include "engine/content/content_name.h"
#include "engine/core/input_limits.h"

#include "engine/bundle/bundle_limits.h"

#include <algorithm>
#include <fstream>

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
    // The lock is held to the end of the function, so inflating and copying one entry finishes
    // before another thread's read starts.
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
    out.bytes.assign(reinterpret_cast<const char*>(entry.bytes.data()), entry.bytes.size());  // one copy, not byte by byte
    return out;
}

std::vector<std::string> BundleSource::list(std::string_view folder) const {
    std::vector<std::string> names;
    // The trailing slash keeps "scenes" from matching "scenes2/1.json". With folder "scenes",
    // "scenes/1.json" is listed, while "scenes/old/2.json" has a further slash and is left out.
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

namespace engine {

std::shared_ptr<BundleSource> open_bundle_file(const std::filesystem::path& file, std::string& error) {
    const std::string label = "bundle " + file.string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = label + ": " + (std::filesystem::exists(file, ec) ? "not a regular file" : "no such file");
        return nullptr;
    }
    const auto size = std::filesystem::file_size(file, ec);
    // On failure file_size sets ec and returns the largest value, so the size is compared only
    // without an error; the failure itself is reported with the open check below.
    if (!ec && size > bundle::max_bundle_bytes) {
        error = label + ": " + std::to_string(size) + " bytes, over the limit of " +
                std::to_string(bundle::max_bundle_bytes);
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    if (ec || !in) {
        error = label + ": cannot be opened";
        return nullptr;
    }
    // One byte past the size: a file that grew meanwhile reads as damaged, never as cut short.
    std::vector<std::uint8_t> bytes(std::size_t(size) + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    // Asking for one byte too many ends at end of file, which sets failbit on a good read; hence
    // only bad() counts as an error. A 100-byte file is asked for 101 bytes, delivers 100 and is
    // trimmed to 100.
    bytes.resize(std::size_t(in.gcount()));
    if (in.bad()) {
        error = label + ": cannot be read";
        return nullptr;
    }
    auto opened = bundle::BundleArchive::open(std::move(bytes), label, bundle::ZipCheck::at_first_read);
    if (!opened) {
        error = opened.error;
        return nullptr;
    }
    return std::make_shared<BundleSource>(std::move(opened.archive), label);
}

}  // namespace engine
