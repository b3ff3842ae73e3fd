#pragma once
// AtlasPages: the pages of an atlas handed from the threads that paint (or read) them to the
// thread that uploads them, each as soon as it is complete, so that uploading overlaps
// painting and a page's pixels are let go once on the GPU rather than after the last page.
// A page may come more than once (read from a cache that then proves unsound, and painted);
// the last one holds.
//
// Pages the consumer will not upload at once (pages_needed_at_start) can be named when it is
// made: those arrive with their size but without pixels, let go as soon as they are put, so
// that they are not held while the consumer is not yet taking (a window still opening).
//
//   producer: pages.put(index, pixels, mips) ... pages.finish() (or pages.fail(reason))
//   consumer: while (auto page = pages.take()) upload(*page);  then pages.error()

#include "engine/sprites/raster_image.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class AtlasPages {
public:
    struct Page {
        std::size_t index = 0;
        Bitmap pixels;             // without pixels (only the size) when let go on arrival
        std::vector<Bitmap> mips;  // levels 1, 2, ... down to 1 x 1
        bool let_go = false;       // put, but its pixels not kept
    };
    // `wanted[i]` false: page i's pixels are let go when it is put (pages past the end are kept).
    explicit AtlasPages(std::vector<bool> wanted = {}) : wanted_(std::move(wanted)) {}
    void put(Page page);
    // No more pages: after those put, take() returns null.
    void finish();
    // No more pages, and the atlas failed for `reason`.
    void fail(std::string reason);

    // The next page, waiting for it; null once the producer has finished and every page put is
    // taken.
    std::optional<Page> take();
    // Waits until every page put so far has been taken.
    void wait_until_taken();
    // Whether page `index`'s pixels are kept when it is put (named when it was made).
    bool wanted(std::size_t index) const { return index >= wanted_.size() || wanted_[index]; }
    // Why the atlas failed (empty when it did not); read once take() has returned null.
    const std::string& error() const { return error_; }

private:
    std::mutex mutex_;
    std::condition_variable ready_, taken_;
    std::vector<bool> wanted_;
    std::deque<Page> pages_;
    bool done_ = false;
    std::string error_;
};

}  // namespace engine
