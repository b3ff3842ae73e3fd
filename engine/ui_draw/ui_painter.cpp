#include "engine/ui_draw/ui_painter.h"

#include "engine/log/log.h"
#include "engine/math/mathf.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui_draw/glyph_cache.h"
#include "engine/ui_draw/label_layout.h"
#include "engine/ui_draw/ui_shader.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>

namespace engine {

namespace {

constexpr int max_quads = 8192;  // per draw call; 16-bit indices
constexpr int no_page = -1;
// A page none of whose pictures has been drawn for this many frames leaves the GPU: a few
// seconds, so that going back and forth between two screens does not read it again each time.
constexpr std::uint64_t unused_frames = 300;

std::uint8_t byte(float v) { return std::uint8_t(std::lround(clamp01(v) * 255)); }

struct Tint {
    std::uint8_t rgba[4];
};

Tint premultiplied(Color c) {
    const float a = clamp01(c.a);
    return {{byte(c.r * a), byte(c.g * a), byte(c.b * a), byte(a)}};
}

struct Fill {
    float method = 0, amount = 1, flags = 0;
};

Fill fill_of(const Image& image) {
    if (image.type == ImageType::simple || image.fill_amount() >= 1) return {};
    const float method = image.fill_method == FillMethod::horizontal ? 1.0f
                         : image.fill_method == FillMethod::vertical ? 2.0f
                                                                     : 3.0f;
    return {method, image.fill_amount(), float(int(image.fill_origin)) + (image.fill_clockwise ? 4.0f : 0.0f)};
}

// A page's levels: itself and its mips down to 1 x 1.
int level_count(int width, int height) {
    int levels = 1;
    while ((width >> levels) > 0 || (height >> levels) > 0) ++levels;
    return levels;
}

// Storage for a page and all its mip levels in `texture`, bound.
void make_page_storage(unsigned texture, int width, int height) {
    glBindTexture(GL_TEXTURE_2D, texture);
    // Every level's storage at once: levels given one by one would have GL move the page
    // into a larger allocation when the second arrives (a copy, and twice the memory). Made
    // only when the pixels come, as the software renderer clears it when made: all pages at
    // the start would be all their memory at once beside the pixels still to come.
    glTexStorage2D(GL_TEXTURE_2D, level_count(width, height), GL_RGBA8, width, height);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// A page on the GPU: its pixels and mip levels into `texture`, its storage made first unless
// `made` (a page uploaded again).
void upload_page(unsigned texture, bool made, const Bitmap& pixels, const std::vector<Bitmap>& mips) {
    if (made)
        glBindTexture(GL_TEXTURE_2D, texture);
    else
        make_page_storage(texture, pixels.width, pixels.height);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const int levels = level_count(pixels.width, pixels.height);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, pixels.width, pixels.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.rgba.data());
    // The atlas brings its mip levels; a page without them gets the GPU's own.
    for (std::size_t level = 0; level < mips.size() && int(level) + 1 < levels; ++level)
        glTexSubImage2D(GL_TEXTURE_2D, GLint(level + 1), 0, 0, mips[level].width, mips[level].height, GL_RGBA,
                        GL_UNSIGNED_BYTE, mips[level].rgba.data());
    if (mips.empty() && (pixels.width > 1 || pixels.height > 1)) glGenerateMipmap(GL_TEXTURE_2D);
}

}  // namespace

// The atlas pages on the GPU, shared with the frames gathered that draw from them.
struct PageTextures {
    std::vector<unsigned> ids;
    ~PageTextures() {
        if (!ids.empty()) glDeleteTextures(GLsizei(ids.size()), ids.data());
    }
};

struct UiPainter::State {
    FontLibrary fonts;
    SpriteLibrary library;  // to paint a page left off the GPU when it is first needed
    SpriteAtlas atlas;
    std::vector<char> resident, unpaintable;  // of each page
    const Font* label_font = nullptr;
    std::shared_ptr<GlyphCache> glyphs;
    std::unique_ptr<LabelShaper> shaper;
    std::shared_ptr<PageTextures> textures;
    std::vector<unsigned>& pages;
    UiProgram program;
    unsigned vao = 0, vbo = 0, ibo = 0;
    ObjectAlpha object_alpha;
    PageSource page_source;
    std::uint64_t frames = 0;              // gathered so far
    std::vector<std::uint64_t> drawn_at;   // of each page: the frame that last drew from it

    UiFrame* frame = nullptr;  // being gathered
    std::vector<UiVertex>& vertices() { return frame->vertices; }
    std::size_t batch_start = 0;  // of the batch being filled, in frame->vertices
    int page = no_page;           // of the batch being filled
    int draw_calls = 0;
    std::set<std::string, std::less<>> reported;

    State(const SpriteLibrary& lib, std::shared_ptr<PageTextures> made)
        : fonts(lib.fonts), library(lib), textures(std::move(made)), pages(textures->ids) {}
    ~State() {
        shaper.reset();
        glyphs.reset();
        if (vbo) glDeleteBuffers(1, &vbo);
        if (ibo) glDeleteBuffers(1, &ibo);
        if (vao) glDeleteVertexArrays(1, &vao);
        if (program.program) glDeleteProgram(program.program);
    }

    void report_once(const std::string& what) {
        if (reported.insert(what).second) log::error("UI: {}", what);
    }

    // A page off the GPU (left off at the start, or let go since) is read from the page
    // source or painted, and uploaded, when drawn from: the other language's pictures after
    // the player switches, a scene's own set when it first shows. False when it cannot be.
    bool make_resident(std::size_t p) {
        drawn_at[p] = frames;
        if (resident[p]) return true;
        if (unpaintable[p]) return false;
        const auto started = std::chrono::steady_clock::now();
        // Read from the source straight into the page's storage, a band at a time; what a
        // source that fails part-way left there is painted over.
        bool read = false;
        if (page_source) {
            make_page_storage(pages[p], atlas.pages[p].width, atlas.pages[p].height);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            read = page_source(atlas, p, [](std::size_t level, int width, int first_row, int rows, const std::uint8_t* rgba) {
                glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, first_row, width, rows, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
            });
        }
        if (!read) {
            std::vector<bool> wanted(atlas.pages.size(), false);
            wanted[p] = true;
            std::string error;
            if (!paint_pages(library, atlas, wanted, error)) {
                unpaintable[p] = 1;
                report_once("atlas page " + std::to_string(p) + " cannot be painted: " + error);
                return false;
            }
            upload_page(pages[p], page_source != nullptr, atlas.pages[p], atlas.mips[p]);
            std::vector<std::uint8_t>().swap(atlas.pages[p].rgba);
            atlas.mips[p].clear();
        }
        resident[p] = 1;
        log::info("UI atlas: page {} {} and uploaded on use in {:.1f} ms", p, read ? "read back" : "painted",
                  std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
        return true;
    }

    // Pages not drawn from for a while leave the GPU, unless a frame gathered earlier is kept
    // (a screenshot drawn a piece at a time), which may still draw from them.
    void let_go_unused() {
        if (textures.use_count() > 1) return;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            if (!resident[p] || frames - drawn_at[p] < unused_frames) continue;
            glDeleteTextures(1, &pages[p]);
            glGenTextures(1, &pages[p]);
            resident[p] = 0;
            log::info("UI atlas: page {} let go, not drawn from for {} frames", p, unused_frames);
        }
    }

    // Closes the batch being filled: one draw call when the frame is submitted.
    void flush() {
        const std::size_t end = vertices().size();
        if (end == batch_start) return;
        frame->batches.push_back({page == no_page ? pages.front() : pages[std::size_t(page)], glyphs->texture(),
                                  batch_start, end - batch_start});
        batch_start = end;
    }

    // A quad through four screen corners (bottom left, top left, top right, bottom right).
    void quad(const std::array<Vec2, 4>& at, float u0, float v0, float u1, float v1, Tint tint, float mode,
              Fill fill, int quad_page) {
        if (quad_page != no_page && page != no_page && quad_page != page) flush();
        if (quad_page != no_page) page = quad_page;
        if ((vertices().size() - batch_start) / 4 >= std::size_t(max_quads)) flush();
        const float uv[4][2] = {{u0, v1}, {u0, v0}, {u1, v0}, {u1, v1}};
        const float local[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (int i = 0; i < 4; ++i) {
            UiVertex v{at[std::size_t(i)].x, at[std::size_t(i)].y, uv[i][0], uv[i][1], local[i][0], local[i][1],
                       {tint.rgba[0], tint.rgba[1], tint.rgba[2], tint.rgba[3]}, mode, fill.method, fill.amount,
                       fill.flags};
            vertices().push_back(v);
        }
    }

    void image(const UiDrawItem& item) {
        const Image& img = *item.image;
        const Tint tint = premultiplied(item.color);
        if (img.sprite.empty()) {
            quad(screen_corners(item), 0, 0, 0, 0, tint, 2, fill_of(img), no_page);
            return;
        }
        const AtlasEntry* e = atlas.find(img.sprite);
        if (!e) {
            report_once("no sprite named '" + img.sprite + "' (first asked for by " + path_of(img.game_object()) + ")");
            return;
        }
        if (!make_resident(std::size_t(e->rect.page))) return;
        quad(screen_corners(item), e->u0, e->v0, e->u1, e->v1, tint, 0, fill_of(img), e->rect.page);
    }

    void text(const UiDrawItem& item) {
        if (!shaper) return;
        std::string error;
        auto layout = shaper->layout(*item.text, item.rect, item.pixels_per_unit, error);
        if (!layout) {
            report_once(path_of(item.text->game_object()) + ": " + error);
            return;
        }
        const Tint tint = premultiplied(item.color);
        const float unit = 1 / item.pixels_per_unit, size = float(glyphs->size());
        for (const LabelGlyph& g : layout->glyphs) {
            const GlyphCache::Slot* slot = glyphs->get(*g.font, g.glyph, layout->pixel_size);
            if (!slot) {  // the cache is full: what uses it keeps it, a fresh one follows
                flush();
                frame->keep.push_back(glyphs);
                glyphs = std::make_shared<GlyphCache>();
                slot = glyphs->get(*g.font, g.glyph, layout->pixel_size);
                if (!slot) continue;
            }
            if (slot->width == 0) continue;
            const Vec2 lo = g.pen + Vec2{float(slot->left), float(slot->top - slot->height)} * unit;
            const Vec2 hi = lo + Vec2{float(slot->width), float(slot->height)} * unit;
            const Affine2& m = item.to_screen;
            quad({m.apply(lo), m.apply({lo.x, hi.y}), m.apply(hi), m.apply({hi.x, lo.y})}, float(slot->x) / size,
                 float(slot->y) / size, float(slot->x + slot->width) / size, float(slot->y + slot->height) / size, tint,
                 1, {}, no_page);
        }
    }
};

std::unique_ptr<UiPainter> UiPainter::create(const SpriteLibrary& library, std::string& error) {
    auto atlas = build_atlas(library, error);
    if (!atlas) return nullptr;
    return create(library, std::move(*atlas), error);
}

std::unique_ptr<UiPainter> UiPainter::create(const SpriteLibrary& library, SpriteAtlas atlas, std::string& error) {
    log::info("UI atlas: {} pictures {} in {:.1f} ms", atlas.entries.size(),
              atlas.read_from_cache ? "read from its cache" : "painted", atlas.build_seconds * 1000);
    AtlasPages pages(pages_needed_at_start(atlas));
    for (std::size_t i = 0; i < atlas.pages.size(); ++i) {
        std::vector<Bitmap> mips = i < atlas.mips.size() ? std::move(atlas.mips[i]) : std::vector<Bitmap>{};
        pages.put({i, std::move(atlas.pages[i]), std::move(mips)});
    }
    pages.finish();
    return create(library, std::move(atlas), pages, error);
}

std::optional<UiAtlasTextures> UiAtlasTextures::upload(SpriteAtlas planned, AtlasPages& pages, std::string& error) {
    // Whatever way this ends, every page is taken: their producer may wait for that.
    struct Drain {
        AtlasPages& pages;
        ~Drain() {
            while (pages.take()) {
            }
        }
    } drain{pages};
    UiAtlasTextures out;
    SpriteAtlas& atlas = out.atlas_;
    atlas = std::move(planned);
    if (atlas.pages.empty()) {  // a page to bind even with no sprites
        atlas.pages.push_back({1, 1, {}});
        atlas.kinds.assign(1, PageKind::main);
        pages.put({0, {1, 1, std::vector<std::uint8_t>(4, 0)}, {}});
    }
    atlas.kinds.resize(atlas.pages.size(), PageKind::main);
    atlas.mips.assign(atlas.pages.size(), {});
    out.textures_ = std::make_shared<PageTextures>();
    std::vector<unsigned>& ids = out.textures_->ids;
    ids.resize(atlas.pages.size());
    out.resident_.assign(ids.size(), 0);
    glGenTextures(GLsizei(ids.size()), ids.data());
    std::vector<char> came(ids.size(), 0);
    while (auto page = pages.take()) {
        const Bitmap& planned_page = page->index < atlas.pages.size() ? atlas.pages[page->index] : page->pixels;
        if (page->index >= ids.size() || page->pixels.width != planned_page.width ||
            page->pixels.height != planned_page.height ||
            (!page->let_go &&
             page->pixels.rgba.size() != std::size_t(planned_page.width) * std::size_t(planned_page.height) * 4)) {
            error = "atlas page " + std::to_string(page->index) + " is not of its planned size";
            return std::nullopt;
        }
        came[page->index] = 1;
        if (!page->let_go && atlas.kinds[page->index] == PageKind::main) {
            upload_page(ids[page->index], out.resident_[page->index] != 0, page->pixels, page->mips);
            out.resident_[page->index] = 1;
        }
    }
    if (!pages.error().empty()) {
        error = pages.error();
        return std::nullopt;
    }
    for (std::size_t i = 0; i < came.size(); ++i)
        if (!came[i]) {
            error = "atlas page " + std::to_string(i) + " never came";
            return std::nullopt;
        }
    std::string heights;
    for (std::size_t i = 0; i < atlas.pages.size(); ++i)
        heights += (heights.empty() ? "" : ", ") + std::to_string(atlas.pages[i].height) +
                   (out.resident_[i] ? "" : " (kept off until needed)");
    log::info("UI atlas: {} pictures on {} page(s) {} px wide ({} px tall) uploaded", atlas.entries.size(),
              atlas.pages.size(), atlas.page_size, heights);
    return out;
}

std::unique_ptr<UiPainter> UiPainter::create(const SpriteLibrary& library, SpriteAtlas planned, AtlasPages& pages,
                                             std::string& error) {
    auto atlas = UiAtlasTextures::upload(std::move(planned), pages, error);
    if (!atlas) return nullptr;
    return create(library, std::move(*atlas), error);
}

std::unique_ptr<UiPainter> UiPainter::create(const SpriteLibrary& library, UiAtlasTextures atlas, std::string& error) {
    auto state = std::make_unique<State>(library, std::move(atlas.textures_));
    state->atlas = std::move(atlas.atlas_);
    state->resident = std::move(atlas.resident_);
    state->unpaintable.assign(state->pages.size(), 0);
    state->drawn_at.assign(state->pages.size(), 0);
    state->label_font = state->fonts.open(library.label_font, error);
    if (!state->label_font) return nullptr;
    if (!make_ui_program(state->program, error)) return nullptr;
    state->glyphs = std::make_shared<GlyphCache>();
    state->shaper = std::make_unique<LabelShaper>(*state->label_font);

    glGenVertexArrays(1, &state->vao);
    glGenBuffers(1, &state->vbo);
    glGenBuffers(1, &state->ibo);
    glBindVertexArray(state->vao);
    glBindBuffer(GL_ARRAY_BUFFER, state->vbo);
    set_ui_vertex_layout();
    std::vector<std::uint16_t> indices;
    indices.reserve(std::size_t(max_quads) * 6);
    for (int q = 0; q < max_quads; ++q)
        for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(std::uint16_t(q * 4 + k));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, state->ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    if (glGetError() != GL_NO_ERROR) {
        error = "the UI painter's GL objects could not be made";
        return nullptr;
    }
    return std::unique_ptr<UiPainter>(new UiPainter(std::move(state)));
}

UiPainter::UiPainter(std::unique_ptr<State> state) : state_(std::move(state)) {}
UiPainter::~UiPainter() = default;

int UiPainter::draw_calls() const { return state_->draw_calls; }
void UiPainter::set_object_alpha(ObjectAlpha alpha) { state_->object_alpha = std::move(alpha); }
void UiPainter::set_page_source(PageSource source) { state_->page_source = std::move(source); }
const SpriteAtlas& UiPainter::atlas() const { return state_->atlas; }
std::size_t UiPainter::resident_pages() const {
    return std::size_t(std::count(state_->resident.begin(), state_->resident.end(), 1));
}

void UiPainter::draw(const World& world, int width, int height) { submit(gather(world, width, height), width, height); }

UiFrame UiPainter::gather(const World& world, int width, int height) {
    State& s = *state_;
    ++s.frames;
    s.let_go_unused();
    UiFrame frame;
    frame.width = width;
    frame.height = height;
    frame.keep.push_back(s.textures);
    s.frame = &frame;
    s.batch_start = 0;
    s.page = no_page;
    for (const UiDrawItem& item : collect_ui(world, s.object_alpha)) {
        if (item.image)
            s.image(item);
        else
            s.text(item);
    }
    s.flush();
    frame.keep.push_back(s.glyphs);
    s.frame = nullptr;
    s.shaper->end_frame();
    return frame;
}

void UiPainter::submit(const UiFrame& frame, int width, int height) {
    State& s = *state_;
    s.draw_calls = 0;
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(s.program.program);
    glUniform2f(s.program.screen, float(width), float(height));
    glUniform1i(s.program.page, 0);
    glUniform1i(s.program.glyphs, 1);
    glBindVertexArray(s.vao);
    glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
    for (const UiFrame::Batch& b : frame.batches) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, b.glyphs);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, b.page);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.count * sizeof(UiVertex)), frame.vertices.data() + b.first,
                     GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, GLsizei(b.count / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
        ++s.draw_calls;
    }
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace engine
