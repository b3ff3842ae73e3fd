#pragma once
// The painted atlas kept on disk between runs: painting it costs a window's start most of its
// first frame, and its inputs rarely change. The file is keyed by a hash of everything the
// pixels depend on: each sprite's definition, the page size, each font's entry and its file's
// size and time, and the code that paints (this program's file and the text libraries' files,
// by size and time). The places are not stored: they follow from the sprites' sizes
// (plan_atlas), and a file whose pages do not have the planned sizes is refused.
//
// A file is never trusted: one of another key, another layout, the wrong size or with pixels
// whose checksum does not match is ignored, and the atlas painted and written anew (to a
// temporary file renamed over the old one, so that a crash never leaves half a file).
//
// The files live in a folder of their own, one per key ("atlas-<key>.cache"), the two written
// last kept: a start paints the shipped sprites, then those of a bundle mounted later.
//
//   auto atlas = cached_atlas(library, cache_home / "ui-atlas", error);

#include "engine/sprites/atlas_pages.h"
#include "engine/sprites/sprite_atlas.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// The key of the atlas that `library` paints into pages `page_size` wide.
[[nodiscard]] std::uint64_t atlas_key(const SpriteLibrary& library, int page_size = atlas_page_size);

// Fills the pages and mip levels of `planned` (plan_atlas of the library that gave `key`)
// from `file`. False, with the reason, when the file is missing or not a sound copy of that
// atlas; `planned` then holds no pixels.
[[nodiscard]] bool read_atlas_cache(const std::filesystem::path& file, std::uint64_t key, SpriteAtlas& planned,
                                    std::string& why);

// Reads page `page` of `planned` alone from `file` (a page let go, drawn from again), a band
// of rows at a time through one buffer of about a megabyte, each band to `rows` as soon as it
// is read: the page, then its mip levels. Nothing the size of a page is held. False, with the
// reason, when the file is missing or not a sound copy of that atlas; bands handed on before
// that was found out may be wrong.
[[nodiscard]] bool stream_atlas_cache_page(const std::filesystem::path& file, std::uint64_t key,
                                           const SpriteAtlas& planned, std::size_t page, const PageRows& rows,
                                           std::string& why);

// Which pages are read (all when empty): the others go to `done` with no pixels, unread and
// unchecked (pages nobody draws from at the start).
using PageWanted = std::function<bool(std::size_t page)>;

// The same, page by page: `before` (if any) is called before page p is read, and `done` as
// soon as it is read and found sound; a page handed on before a later one proves unsound
// stays sound.
[[nodiscard]] bool read_atlas_cache(const std::filesystem::path& file, std::uint64_t key, SpriteAtlas& planned,
                                    std::string& why, const PageDone& done,
                                    const std::function<void(std::size_t page)>& before = {},
                                    const PageWanted& wanted = {});

// A cache file written page by page (from several threads), complete once committed.
class AtlasCacheWriter {
public:
    AtlasCacheWriter(const std::filesystem::path& file, std::uint64_t key, const SpriteAtlas& planned);
    ~AtlasCacheWriter();  // an uncommitted file is removed
    AtlasCacheWriter(const AtlasCacheWriter&) = delete;
    AtlasCacheWriter& operator=(const AtlasCacheWriter&) = delete;
    // Page `page` with its mip levels (a page of the wrong size is left out: commit fails).
    void write_page(const SpriteAtlas& atlas, std::size_t page);
    // Every page written: the file takes its place. False, with the reason.
    [[nodiscard]] bool commit(std::string& error);

    struct PageFacts {  // as the file holds them
        std::uint32_t width = 0, height = 0;
        std::uint64_t checksum = 0;
    };

private:
    std::filesystem::path file_, temporary_;
    std::uint64_t key_;
    int fd_ = -1;
    std::string error_;
    std::vector<PageFacts> pages_;
    std::vector<std::size_t> offsets_;
    std::vector<char> written_;
    std::mutex mutex_;
};

// Writes a built atlas (its pages and mip levels) under `key`; false, with the reason.
[[nodiscard]] bool write_atlas_cache(const std::filesystem::path& file, std::uint64_t key, const SpriteAtlas& atlas,
                                     std::string& error);

// The same, handing each page on to `done` as soon as it is complete (read or painted);
// `before_read` and `wanted` as for read_atlas_cache (a painted atlas paints every page).
[[nodiscard]] std::optional<SpriteAtlas> cached_atlas(const SpriteLibrary& library, const std::filesystem::path& folder,
                                                      std::string& error, int page_size, const PageDone& done,
                                                      const std::function<void(std::size_t page)>& before_read,
                                                      const PageWanted& wanted = {});

// The same into `pages` for an uploader on another thread (UiPainter::create), which is
// finished, or failed with the reason; a page read from the cache waits for the one before
// it to be taken, and one that `pages` does not want is not read. False when it failed.
bool cached_atlas(const SpriteLibrary& library, const std::filesystem::path& folder, AtlasPages& pages,
                  int page_size = atlas_page_size);

// The file of `key` in `folder`.
[[nodiscard]] std::filesystem::path atlas_cache_path(const std::filesystem::path& folder, std::uint64_t key);

// The atlas of `library`: read from its file in `folder` when that holds this atlas, else
// painted (build_atlas) and written there for the next start (a failed write only logged),
// older files but the newest removed. Null, with the reason, when it cannot be painted. An
// empty `folder` paints without a cache.
[[nodiscard]] std::optional<SpriteAtlas> cached_atlas(const SpriteLibrary& library, const std::filesystem::path& folder,
                                                      std::string& error, int page_size = atlas_page_size);

}  // namespace engine
