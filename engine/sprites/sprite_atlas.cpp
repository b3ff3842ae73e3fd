#include "engine/sprites/sprite_atlas.h"

#include "engine/sprites/sprite_raster.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>
#include <tuple>
#include <utility>

namespace engine {

std::vector<PackedRect> pack_shelves(const std::vector<std::pair<int, int>>& sizes, int page_size, int padding,
                                     std::string& error) {
    struct Shelf {
        int page, y, height, x;
    };
    std::vector<std::size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return sizes[a].second > sizes[b].second; });
    std::vector<PackedRect> out(sizes.size());
    std::vector<Shelf> shelves;
    std::vector<int> page_bottom;  // the next free row of each page
    for (std::size_t i : order) {
        const int w = sizes[i].first, h = sizes[i].second;  // plain names: clang 14 lambdas cannot capture bindings
        if (w + 2 * padding > page_size || h + 2 * padding > page_size) {
            error = "a picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels does not fit a page of " +
                    std::to_string(page_size);
            return {};
        }
        // The first shelf with room (shelves open tallest first, so height always fits) ...
        auto shelf = std::find_if(shelves.begin(), shelves.end(),
                                  [&](const Shelf& s) { return s.height >= h && s.x + w + padding <= page_size; });
        if (shelf == shelves.end()) {
            // ... or a new one on the first page with rows to spare, or a new page.
            int page = 0;
            while (page < int(page_bottom.size()) && page_bottom[std::size_t(page)] + h + padding > page_size) ++page;
            if (page == int(page_bottom.size())) page_bottom.push_back(padding);
            shelves.push_back({page, page_bottom[std::size_t(page)], h, padding});
            page_bottom[std::size_t(page)] += h + padding;
            shelf = shelves.end() - 1;
        }
        out[i] = {shelf->page, shelf->x, shelf->y, w, h};
        shelf->x += w + padding;
    }
    return out;
}

int page_height(int rows, int page_size) {
    // A power of two up to 128 rows, then whole 128-row bands: every mip level down to a
    // fraction of 1/128 still halves exactly, and a page a third full is not drawn at full size.
    rows = std::clamp(rows, 1, page_size);
    int band = 1;
    while (band < rows && band < 128) band *= 2;
    return std::min(page_size, (rows + band - 1) / band * band);
}

Bitmap half_level(const Bitmap& level) {
    Bitmap out{std::max(1, level.width / 2), std::max(1, level.height / 2), {}};
    out.rgba.resize(std::size_t(out.width) * std::size_t(out.height) * 4);
    const int dx = level.width > 1 ? 1 : 0, dy = level.height > 1 ? 1 : 0;
    for (int y = 0; y < out.height; ++y) {
        const std::uint8_t* top = level.at(0, y * 2);
        const std::uint8_t* bottom = level.at(0, y * 2 + dy);
        std::uint8_t* to = &out.rgba[std::size_t(y) * std::size_t(out.width) * 4];
        for (int x = 0; x < out.width; ++x) {
            const std::size_t a = std::size_t(x) * 2 * 4, b = a + std::size_t(dx) * 4;
            for (std::size_t c = 0; c < 4; ++c)
                to[std::size_t(x) * 4 + c] = std::uint8_t((top[a + c] + top[b + c] + bottom[a + c] + bottom[b + c] + 2) / 4);
        }
    }
    return out;
}

namespace {

// The pages a picture goes on: its kind and its sprite's set (the Arabic pictures of each set
// apart too, so that a scene in Arabic holds only its own). Only bilingual sprites have Arabic
// pictures (SpriteLibrary::pictures).
std::pair<PageKind, std::string_view> pages_of(const SpriteLibrary::Picture& p) {
    if (p.language == Language::arabic) return {PageKind::arabic, p.sprite->pages};
    if (!p.sprite->pages.empty()) return {PageKind::named_set, p.sprite->pages};
    return {PageKind::main, {}};
}

}  // namespace

std::optional<SpriteAtlas> plan_atlas(const SpriteLibrary& library, std::string& error, int page_size) {
    const auto pictures = library.pictures();
    SpriteAtlas atlas;
    atlas.page_size = page_size;
    // Each set on pages of its own: the main ones first, the named sets by name, the Arabic last.
    std::map<std::pair<PageKind, std::string_view>, std::vector<std::size_t>> sets;
    for (std::size_t i = 0; i < pictures.size(); ++i) sets[pages_of(pictures[i])].push_back(i);
    std::vector<PackedRect> rects(pictures.size());
    for (const auto& [set, members] : sets) {
        std::vector<std::pair<int, int>> sizes;
        for (std::size_t i : members) sizes.emplace_back(pictures[i].sprite->width, pictures[i].sprite->height);
        const auto packed = pack_shelves(sizes, page_size, 2, error);
        if (packed.empty()) return std::nullopt;
        const int first = int(atlas.pages.size());
        std::vector<int> used_rows;
        for (const PackedRect& r : packed) {
            if (int(used_rows.size()) <= r.page) used_rows.resize(std::size_t(r.page) + 1, 0);
            used_rows[std::size_t(r.page)] = std::max(used_rows[std::size_t(r.page)], r.y + r.height + 2);
        }
        for (int rows : used_rows) {
            atlas.pages.push_back({page_size, page_height(rows, page_size), {}});
            atlas.kinds.push_back(set.first);
        }
        for (std::size_t m = 0; m < members.size(); ++m) {
            rects[members[m]] = packed[m];
            rects[members[m]].page += first;
        }
    }
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const PackedRect& r = rects[i];
        const Bitmap& page = atlas.pages[std::size_t(r.page)];
        atlas.entries[pictures[i].name] = {r, float(r.x) / float(page.width), float(r.y) / float(page.height),
                                           float(r.x + r.width) / float(page.width),
                                           float(r.y + r.height) / float(page.height)};
    }
    atlas.mips.resize(atlas.pages.size());
    return atlas;
}

std::vector<bool> pages_needed_at_start(const SpriteAtlas& atlas) {
    std::vector<bool> out(atlas.pages.size(), true);
    for (std::size_t p = 0; p < atlas.kinds.size() && p < out.size(); ++p) out[p] = atlas.kinds[p] == PageKind::main;
    return out;
}

std::vector<std::pair<int, int>> mip_sizes(int width, int height) {
    std::vector<std::pair<int, int>> out;
    while (width > 1 || height > 1) {
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
        out.emplace_back(width, height);
    }
    return out;
}

std::size_t page_bytes(const Bitmap& page) {
    std::size_t bytes = std::size_t(page.width) * std::size_t(page.height) * 4;
    for (auto [w, h] : mip_sizes(page.width, page.height)) bytes += std::size_t(w) * std::size_t(h) * 4;
    return bytes;
}

void add_mip_levels(SpriteAtlas& atlas, std::size_t page) {
    std::vector<Bitmap>& mips = atlas.mips[page];
    mips.clear();
    for (const Bitmap* level = &atlas.pages[page]; level->width > 1 || level->height > 1; level = &mips.back())
        mips.push_back(half_level(*level));
}

std::optional<SpriteAtlas> build_atlas(const SpriteLibrary& library, std::string& error, int page_size,
                                       const PageDone& done) {
    const auto started = std::chrono::steady_clock::now();
    auto atlas = plan_atlas(library, error, page_size);
    if (!atlas) return std::nullopt;
    if (!paint_pages(library, *atlas, std::vector<bool>(atlas->pages.size(), true), error, done)) return std::nullopt;
    atlas->build_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return atlas;
}

namespace {

// A bound on the bytes the painting threads hold at once: the pages being painted (with their
// mip levels) and each worker's canvas. Eight workers would otherwise run across several pages
// at once, and the peak would depend on how they happened to meet. The next picture is taken
// only when its page (if it starts one) and its canvas fit beside what is held, or when nothing
// is being painted (so a picture larger than the bound is still painted, alone); pictures are
// taken in order, so one that waits holds back the rest.
class PaintBudget {
public:
    explicit PaintBudget(std::size_t limit) : limit_(limit) {}

    // The next picture's index, `need(n)` bytes held for it and `taken(n)` told (both run under
    // the lock), or nullopt when none are left.
    template <class Need, class Taken>
    std::optional<std::size_t> take(std::size_t count, Need&& need, Taken&& taken) {
        std::unique_lock lock(mutex_);
        std::size_t bytes = 0;
        room_.wait(lock, [&] {
            if (stop_ || next_ >= count) return true;
            bytes = need(next_);
            return painting_ == 0 || held_ + bytes <= limit_;
        });
        if (stop_ || next_ >= count) return std::nullopt;
        held_ += bytes;
        ++painting_;
        taken(next_);
        return next_++;
    }
    // The picture taken is painted; `freed` bytes are no longer held.
    void painted(std::size_t freed) {
        change([&] {
            --painting_;
            held_ -= freed;
        });
    }
    void release(std::size_t freed) {
        change([&] { held_ -= freed; });
    }
    void stop() {
        change([&] { stop_ = true; });
    }

private:
    // Changes the state under the lock, then wakes the waiting workers.
    template <class F>
    void change(F&& f) {
        {
            std::lock_guard lock(mutex_);
            f();
        }
        room_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable room_;
    const std::size_t limit_;
    std::size_t held_ = 0, next_ = 0;
    int painting_ = 0;
    bool stop_ = false;
};

}  // namespace

bool paint_pages(const SpriteLibrary& library, SpriteAtlas& atlas, const std::vector<bool>& wanted, std::string& error,
                 const PageDone& done) {
    // Pictures are painted on several threads, page by page, each copied into its place
    // (places never overlap) as soon as it is painted; a page's pixels are made with its first
    // picture (a page handed on early is let go before the last is made), and the thread that
    // paints its last picture makes its mip levels. FreeType faces are not shared between threads, so each
    // worker opens the fonts for itself.
    const auto pictures = library.pictures();
    std::vector<std::size_t> order;
    std::vector<const AtlasEntry*> places(pictures.size(), nullptr);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const AtlasEntry* e = atlas.find(pictures[i].name);
        if (!e || std::size_t(e->rect.page) >= atlas.pages.size()) {
            error = "the atlas has no place for the picture '" + pictures[i].name + "'";
            return false;
        }
        places[i] = e;
        if (std::size_t(e->rect.page) < wanted.size() && wanted[std::size_t(e->rect.page)]) order.push_back(i);
    }
    // Page by page, those not drawn from at the start first (only a cache keeps them), so
    // their pixels are let go before the others, which wait for the GPU, are all made. Within
    // a page the largest first: the page is not held for long by a large picture begun last.
    const auto rank = [&](std::size_t i) {
        const auto page = std::size_t(places[i]->rect.page);
        const bool later = page >= atlas.kinds.size() || atlas.kinds[page] == PageKind::main;
        return std::tuple{later, page, -std::int64_t(places[i]->rect.width) * places[i]->rect.height};
    };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return rank(a) < rank(b); });
    atlas.mips.resize(atlas.pages.size());
    std::vector<std::atomic<int>> left(atlas.pages.size());
    std::vector<char> started(atlas.pages.size(), 0);  // under the budget's lock
    std::vector<std::once_flag> made(atlas.pages.size());
    for (std::size_t i : order) ++left[std::size_t(places[i]->rect.page)];
    std::vector<std::string> errors(pictures.size());
    // The largest page (2048 x 1920 is 21 MB with its mips) beside a few canvases. The game's
    // first start then peaks at 174 MB rather than 194 (medians), painting 7-19% longer.
    constexpr std::size_t budget_bytes = std::size_t(40) << 20;
    PaintBudget budget(budget_bytes);
    const auto paint = [&] {
        FontLibrary fonts(library.fonts);
        // One painting buffer per worker, kept from picture to picture: a buffer per picture
        // would be tens of thousands of fresh pages faulted in by competing threads. A large
        // picture's buffer is not kept (eight of them would be a peak of their own).
        constexpr std::size_t kept_floats = std::size_t(1) << 20;  // 4 MB
        std::vector<float> scratch;
        std::size_t scratch_held = 0;  // bytes of the budget the buffer holds
        const auto canvas_bytes = [&](std::size_t at) {
            const PackedRect& r = places[order[at]]->rect;
            return std::size_t(r.width) * std::size_t(r.height) * 4 * sizeof(float);
        };
        const auto need = [&](std::size_t at) {
            const auto page = std::size_t(places[order[at]]->rect.page);
            const std::size_t canvas = canvas_bytes(at);
            return (canvas > scratch_held ? canvas - scratch_held : 0) + (started[page] ? 0 : page_bytes(atlas.pages[page]));
        };
        const auto taken = [&](std::size_t at) {
            started[std::size_t(places[order[at]]->rect.page)] = 1;
            scratch_held = std::max(scratch_held, canvas_bytes(at));
        };
        while (const auto n = budget.take(order.size(), need, taken)) {
            const std::size_t i = order[*n];
            const PackedRect& r = places[i]->rect;
            const auto page_index = std::size_t(r.page);
            Bitmap& page = atlas.pages[page_index];
            std::call_once(made[page_index],
                           [&page] { page.rgba.assign(std::size_t(page.width) * std::size_t(page.height) * 4, 0); });
            const auto row_bytes = std::size_t(page.width) * 4;
            if (!rasterize_sprite_into(*pictures[i].sprite, pictures[i].language, fonts, scratch,
                                       &page.rgba[std::size_t(r.y) * row_bytes + std::size_t(r.x) * 4], row_bytes,
                                       errors[i])) {
                budget.painted(0);
                budget.stop();
                break;
            }
            std::size_t freed = 0;
            if (scratch.capacity() > kept_floats) {
                std::vector<float>().swap(scratch);
                freed = std::exchange(scratch_held, 0);
            }
            budget.painted(freed);
            if (--left[page_index] == 0) {
                const std::size_t bytes = page_bytes(page);
                add_mip_levels(atlas, page_index);
                if (done) done(atlas, page_index);
                budget.release(bytes);
            }
        }
        budget.release(scratch_held);
    };
    const unsigned workers =
        unsigned(std::clamp<std::size_t>(std::min<std::size_t>(std::thread::hardware_concurrency(), order.size()), 1, 8));
    {
        std::vector<std::jthread> helpers;
        for (unsigned w = 1; w < workers; ++w) helpers.emplace_back(paint);
        paint();
    }
    for (const std::string& why : errors)
        if (!why.empty()) {
            error = why;
            return false;
        }
    return true;
}

}  // namespace engine
