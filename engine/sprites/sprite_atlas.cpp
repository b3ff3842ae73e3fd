#include "engine/sprites/sprite_atlas.h"

#include "engine/sprites/sprite_raster.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <numeric>
#include <thread>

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

std::optional<SpriteAtlas> build_atlas(const SpriteLibrary& library, std::string& error, int page_size) {
    const auto started = std::chrono::steady_clock::now();
    const auto pictures = library.pictures();
    // Pictures are painted on several threads; FreeType faces are not shared between
    // threads, so each worker opens the fonts for itself.
    std::vector<std::optional<Bitmap>> painted(pictures.size());
    std::vector<std::string> errors(pictures.size());
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const auto paint = [&] {
        FontLibrary fonts(library.fonts);
        for (std::size_t i; !failed && (i = next++) < pictures.size();) {
            painted[i] = rasterize_sprite(*pictures[i].sprite, pictures[i].language, fonts, errors[i]);
            if (!painted[i]) failed = true;
        }
    };
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    {
        std::vector<std::jthread> helpers;
        for (unsigned w = 1; w < workers; ++w) helpers.emplace_back(paint);
        paint();
    }
    std::vector<std::pair<int, int>> sizes;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (!painted[i]) {
            if (errors[i].empty()) continue;  // not reached after another picture failed
            error = errors[i];
            return std::nullopt;
        }
        sizes.emplace_back(painted[i]->width, painted[i]->height);
    }
    const auto rects = pack_shelves(sizes, page_size, 2, error);
    if (rects.empty() && !sizes.empty()) return std::nullopt;

    SpriteAtlas atlas;
    atlas.page_size = page_size;
    const auto size = std::size_t(page_size);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const PackedRect& r = rects[i];
        while (int(atlas.pages.size()) <= r.page)
            atlas.pages.push_back({page_size, page_size, std::vector<std::uint8_t>(size * size * 4, 0)});
        Bitmap& page = atlas.pages[std::size_t(r.page)];
        for (int row = 0; row < r.height; ++row)
            std::memcpy(&page.rgba[(std::size_t(r.y + row) * size + std::size_t(r.x)) * 4],
                        painted[i]->at(0, row), std::size_t(r.width) * 4);
        const float s = float(page_size);
        atlas.entries[pictures[i].name] = {r, float(r.x) / s, float(r.y) / s, float(r.x + r.width) / s,
                                           float(r.y + r.height) / s};
    }
    atlas.build_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return atlas;
}

}  // namespace engine
