/*
 * Keeps the ordered list of sources and answers each lookup by walking a copy of it from the
 * front. The lock covers only the list itself: lookups run on their copy, and a mount or unmount
 * releases the lock before it announces the change. The announcement raises the generation first
 * and then calls the listeners in the order they were added.
 */
#include "engine/content/content_mounts.h"

#include "engine/content/content_name.h"
#include "engine/core/input_limits.h"

#include <algorithm>
#include <set>

namespace engine {

void ContentMounts::mount_front(std::shared_ptr<const ContentSource> source) {
    {
        std::lock_guard lock(changing_);
        sources_.insert(sources_.begin(), std::move(source));
    }
    // Runs after the lock's scope has closed: the mutex is not recursive, so a listener that reads
    // content through sources() would otherwise deadlock.
    changed();
}

void ContentMounts::mount_back(std::shared_ptr<const ContentSource> source) {
    {
        std::lock_guard lock(changing_);
        sources_.push_back(std::move(source));
    }
    changed();
}

bool ContentMounts::unmount(const ContentSource* source) {
    {
        std::lock_guard lock(changing_);
        const auto it =
            std::find_if(sources_.begin(), sources_.end(), [&](const auto& s) { return s.get() == source; });
        // Nothing was removed, so the generation stays the same and no listener runs.
        if (it == sources_.end()) return false;
        sources_.erase(it);
    }
    changed();
    return true;
}

void ContentMounts::on_change(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }

void ContentMounts::changed() {
    ++generation_;
    for (const auto& listener : listeners_) listener();
}

std::vector<std::shared_ptr<const ContentSource>> ContentMounts::sources() const {
    std::lock_guard lock(changing_);
    // The copied shared pointers keep each source alive for a read in progress, even if it is
    // unmounted meanwhile.
    return sources_;
}

bool ContentMounts::contains(std::string_view file) const {
    for (const auto& source : sources())
        if (source->contains(file)) return true;
    return false;
}

ContentRead ContentMounts::read(std::string_view file) const {
    ContentRead out;
    if (auto why = outside_content(file)) {
        out.error = "'" + limits::shorten(file) + "': " + *why;
        return out;
    }
    const auto mounted = sources();
    for (const auto& source : mounted) {
        ContentRead read = source->read(file);
        // A copy that is found but unreadable also ends the search, so its error reaches the
        // caller instead of being hidden by an older copy further back.
        if (read.found) return read;
    }
    std::string where;
    for (const auto& source : mounted) where += (where.empty() ? "" : ", ") + source->label();
    out.error = limits::shorten(file) + ": in no content mount (" + (where.empty() ? "none mounted" : where) + ")";
    return out;
}

std::optional<Value> ContentMounts::read_json(std::string_view file, std::string& error) const {
    ContentRead read = this->read(file);
    if (!read.ok()) {
        error = read.error;
        return std::nullopt;
    }
    std::string why;
    auto doc = parse_json(read.bytes, why);
    if (!doc) error = limits::shorten(file) + ": " + why;
    return doc;
}

std::vector<std::string> ContentMounts::list(std::string_view folder) const {
    // The set both drops names that several sources list and gives the sorted order.
    std::set<std::string> names;
    for (const auto& source : sources())
        for (auto& name : source->list(folder)) names.insert(std::move(name));
    return {names.begin(), names.end()};
}

}  // namespace engine
