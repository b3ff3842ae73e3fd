#pragma once
// Painting: the UI's pictures on their way to a painter. They are painted into an atlas (or
// read back from its cache) on other threads as soon as it starts, and each page goes to the
// GPU as it comes: on a thread of its own once it is given a context that shares the window's
// GL objects, so that the window's thread draws the first frame's scene meanwhile; else in
// finish(), on the window's thread. It keeps its own copy of the sprites: the runtime may read
// them anew (a bundle mounted) while it paints.
//
//   auto painting = Painting::start(sprites, cache_folder, error);   // before the window opens
//   painting->upload_with(window->share_context(why));                 // once it is open
//   ... the scene drawn ...
//   auto painter = painting->finish(error);                            // on the window's thread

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
    // Starts painting `sprites` (or reading them from their cache in `cache_folder`; none when
    // empty). Null, with the reason, when the atlas cannot be laid out.
    static std::unique_ptr<Painting> start(const engine::SpriteLibrary& sprites,
                                           const std::filesystem::path& cache_folder, std::string& error);
    // Waits for the threads it started, the pages it did not use let go.
    ~Painting();
    Painting(const Painting&) = delete;
    Painting& operator=(const Painting&) = delete;

    // From now on each page goes to the GPU on a thread of its own with `context` current
    // there (once; a context that cannot be made current there leaves them to finish()).
    // `first` runs there before them, told whether the context is current: other work that
    // the window wants done on that context (the renderer's noise texture).
    void upload_with(std::unique_ptr<engine::SharedContext> context, std::function<void(bool current)> first = {});
    // The painter of these pictures, made on this thread (the GL context that draws), once
    // every page is on the GPU. Null, with the reason, when they could not be painted. Once.
    std::unique_ptr<engine::UiPainter> finish(std::string& error);
    const engine::SpriteLibrary& sprites() const { return sprites_; }

private:
    struct Uploaded {
        std::optional<engine::UiAtlasTextures> textures;
        std::optional<engine::SpriteAtlas> planned;  // left to finish()
        std::string error;
    };
    Painting(const engine::SpriteLibrary& sprites, engine::SpriteAtlas planned);
    Uploaded upload_there();

    const engine::SpriteLibrary sprites_;
    engine::AtlasPages pages_;
    std::optional<engine::SpriteAtlas> planned_;  // until an uploader takes it
    std::unique_ptr<engine::SharedContext> context_;
    std::function<void(bool current)> first_;
    std::future<void> producer_;
    std::future<Uploaded> uploader_;
};

}  // namespace app
