#pragma once
// UiPainter: draws the UI (collect_ui's items) into the bound framebuffer with GLES 3.0, over
// whatever is there: images from the sprite atlas (or plain rectangles for an empty sprite
// name) tinted by their visible colour, through their rectangle's corners (rotation and
// scale included), filled images cut exactly where Image::filled_at says, and Text labels
// from a glyph cache. Quads are batched: one draw call per run of items on the same atlas
// page (labels share the batch).
//
// Only the pages that the UI draws from stay on the GPU: one none of whose pictures has been
// drawn for 300 frames is let go, and read back or painted again when next drawn from.
//
// An image whose sprite name the atlas does not know draws nothing; each such name is
// logged once. Blending is premultiplied alpha; depth test and culling are switched off
// while it draws.
//
//   auto painter = UiPainter::create(library, error);   // GL context current; builds the atlas
//   ... each frame, after the 3D frame: painter->draw(world, width, height);

#include "engine/core/world.h"
#include "engine/sprites/atlas_pages.h"
#include "engine/sprites/sprite_atlas.h"
#include "engine/sprites/sprite_library.h"
#include "engine/ui_draw/ui_draw_list.h"
#include "engine/ui_draw/ui_shader.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {

// The UI of one frame, ready to draw: quads in batches of one atlas page and one glyph
// texture each, and what keeps those textures alive (a painter replaced by a new one, a glyph
// cache filled up and started afresh) for as long as the frame is kept.
struct UiFrame {
    struct Batch {
        unsigned page = 0, glyphs = 0;  // textures
        std::size_t first = 0, count = 0;  // vertices, four a quad
    };
    int width = 0, height = 0;  // the screen it was gathered for
    std::vector<UiVertex> vertices;
    std::vector<Batch> batches;
    std::vector<std::shared_ptr<const void>> keep;
};

struct PageTextures;

// An atlas's places with its pages on the GPU: what a painter draws its pictures from, made
// apart from it so that the pages can go to the GPU on another thread, one whose GL context
// shares objects with the painter's, while the painter's thread draws something else.
class UiAtlasTextures {
public:
    // Uploads each page of `planned` (plan_atlas) as it comes from `pages` (painted or read on
    // other threads; GL keeps its own copy, so the pixels are let go at once), until `pages` is
    // finished. The pages not drawn from at the start (pages_needed_at_start) are only
    // checked: they cost nothing until a painter reads or paints them on first use. Null, with
    // the reason, when the pages failed or one is not of its planned size; every page is taken
    // whatever happens.
    static std::optional<UiAtlasTextures> upload(SpriteAtlas planned, AtlasPages& pages, std::string& error);

private:
    friend class UiPainter;
    UiAtlasTextures() = default;
    SpriteAtlas atlas_;
    std::shared_ptr<PageTextures> textures_;
    std::vector<char> resident_;  // of each page: on the GPU
};

class UiPainter {
public:
    // Paints the atlas, uploads it and builds the GL objects. Null, with the reason, when a
    // sprite cannot be painted (a missing font names its file and package) or GL fails.
    static std::unique_ptr<UiPainter> create(const SpriteLibrary& library, std::string& error);
    // The same with the library's atlas built already (build_atlas, say on another thread
    // while the window opens).
    static std::unique_ptr<UiPainter> create(const SpriteLibrary& library, SpriteAtlas atlas, std::string& error);
    // The same with the atlas's places (plan_atlas) and its pages still coming from other
    // threads: each is uploaded as it comes, until `pages` is finished; null, with the
    // reason, when they failed.
    static std::unique_ptr<UiPainter> create(const SpriteLibrary& library, SpriteAtlas planned, AtlasPages& pages,
                                             std::string& error);
    // The same with its pages on the GPU already (UiAtlasTextures::upload, say on another thread).
    static std::unique_ptr<UiPainter> create(const SpriteLibrary& library, UiAtlasTextures atlas, std::string& error);
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    // Into the bound framebuffer of `width` x `height` pixels: gather() then submit().
    void draw(const World& world, int width, int height);
    // The world's UI as quads for a screen of `width` x `height` (the screen the world's
    // canvases scale to), holding the textures it draws from.
    UiFrame gather(const World& world, int width, int height);
    // Draws a gathered UI into the bound framebuffer, within the scissor rectangle if one is
    // set (a large screenshot drawn a piece at a time); any painter can draw any frame.
    void submit(const UiFrame& frame, int width, int height);
    // Draw calls of the last draw().
    int draw_calls() const;

    // An extra alpha per object multiplying down its subtree (the lead wires a panel's
    // openness here); none by default.
    void set_object_alpha(ObjectAlpha alpha);
    // Where a page off the GPU is looked for when drawn from: hands the rows of page `page` of
    // `atlas` and of its mip levels to `rows` (read from a cache file, say), or says false, and
    // the page is painted. None by default.
    using PageSource = std::function<bool(const SpriteAtlas& atlas, std::size_t page, const PageRows& rows)>;
    void set_page_source(PageSource source);

    // Its places and page sizes; the pages' pixels are let go once they are on the GPU.
    const SpriteAtlas& atlas() const;
    // Atlas pages on the GPU: the main ones from the start, the others once one of their
    // pictures is drawn (read from the page source or painted then, on the drawing thread);
    // a page none of whose pictures has been drawn for some seconds' frames leaves it.
    std::size_t resident_pages() const;

    struct State;

private:
    explicit UiPainter(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace engine
