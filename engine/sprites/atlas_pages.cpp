/*
 * Hands pages from the threads that put them to the one that takes them, through a queue under one
 * mutex. Pages queued before finish() or fail() still come out of take(), since done_ counts only
 * once the queue is empty.
 */
#include "engine/sprites/atlas_pages.h"

namespace engine {

void AtlasPages::put(Page page) {
    if (page.index < wanted_.size() && !wanted_[page.index]) {
        // Swapping with an empty vector frees the memory here, where clear() would keep the
        // capacity.
        std::vector<std::uint8_t>().swap(page.pixels.rgba);
        page.mips.clear();
        page.let_go = true;
    }
    {
        std::lock_guard lock(mutex_);
        pages_.push_back(std::move(page));
    }
    ready_.notify_one();
}

void AtlasPages::finish() {
    {
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    ready_.notify_all();
}

void AtlasPages::fail(std::string reason) {
    {
        std::lock_guard lock(mutex_);
        error_ = std::move(reason);
        done_ = true;
    }
    ready_.notify_all();
}

std::optional<AtlasPages::Page> AtlasPages::take() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return done_ || !pages_.empty(); });
    if (pages_.empty()) return std::nullopt;
    Page page = std::move(pages_.front());
    pages_.pop_front();
    lock.unlock();
    taken_.notify_all();
    return page;
}

void AtlasPages::wait_until_taken() {
    std::unique_lock lock(mutex_);
    taken_.wait(lock, [&] { return pages_.empty(); });
}

}  // namespace engine
