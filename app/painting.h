#pragma once
// Painting: the UI's pictures on their way to a painter. The sprites are read, laid out in an
// atlas and painted (or read back from the atlas's cache) on other threads as soon as it
// starts, and each page goes to the GPU as it comes: on a thread of its own once it is given a
// context that shares the window's GL objects, so that the window's thread draws the first
// frame's scene meanwhile; else in finish(), on the window's thread. A page off the GPU (not
// needed at the start, or let go since) is read back from the cache when drawn from. It keeps
// its own copy of the sprites: the runtime may read them anew (a bundle mounted) while it
// paints.
//
//   auto painting = Painting::start(read_sprites, cache_folder);   // before the window opens
//   painting->upload_with(window->share_context(why));             // once it is open
//   if (!painting->laid_out(error)) ...                             // the sprites are read
//   ... the scene drawn ...
//   auto painter = painting->finish(error);                         // on the window's thread

#include "engine/platform/window.h"
#include "engine/sprites/atlas_pages.h"
#include "engine/sprites/sprite_library.h"
#include "engine/ui_draw/ui_painter.h"

#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

namespace app {

class Painting {
public:
    // The sprites to paint, read once on the painting's thread (the runtime's, say); null,
    // with the reason, when they cannot be read.
    using ReadSprites = std::function<const engine::SpriteLibrary*(std::string& error)>;

    // Starts reading and painting the sprites (or reading their pictures back from the cache
    // in `cache_folder`; none when empty).
    static std::unique_ptr<Painting> start(ReadSprites read, const std::filesystem::path& cache_folder);
    // Waits for the threads it started, the pages it did not use let go.
    ~Painting();
    Painting(const Painting&) = delete;
    Painting& operator=(const Painting&) = delete;

    // Waits until the sprites are read and laid out in the atlas; `read` is done with then.
    // False, with the reason, when they cannot be read or a picture is larger than a page.
    bool laid_out(std::string& error);
    // From now on each page goes to the GPU on a thread of its own with `context` current
    // there (once; a context that cannot be made current there leaves them to finish()).
    // `first` runs there before them, told whether the context is current: other work that
    // the window wants done on that context (the renderer's noise texture).
    void upload_with(std::unique_ptr<engine::SharedContext> context, std::function<void(bool current)> first = {});
    // The painter of these pictures, made on this thread (the GL context that draws), once
    // every page is on the GPU. Null, with the reason, when they could not be painted. Once.
    std::unique_ptr<engine::UiPainter> finish(std::string& error);
    // The sprites painted, once laid out.
    const engine::SpriteLibrary& sprites() const { return sprites_; }

private:
    struct Uploaded {
        std::optional<engine::UiAtlasTextures> textures;
        std::optional<engine::SpriteAtlas> planned;  // left to finish()
        std::string error;
    };
    Painting() = default;
    Uploaded upload_there();

    // Set by the producer before `laid_out_` is: the sprites, the atlas's places, its pages.
    engine::SpriteLibrary sprites_;
    std::optional<engine::SpriteAtlas> planned_;  // until an uploader takes it
    std::optional<engine::AtlasPages> pages_;
    std::shared_future<std::string> laid_out_;  // the reason they could not be, or empty
    std::filesystem::path cache_folder_;  // where a page let go is read back from
    std::unique_ptr<engine::SharedContext> context_;
    std::function<void(bool current)> first_;
    std::future<void> producer_;
    std::future<Uploaded> uploader_;
};

}  // namespace app
