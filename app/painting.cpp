/*
 * Carries the UI's sprites from reading to a finished painter over up to three threads. A producer
 * reads the sprites, plans the atlas and hands its pages over one by one; an uploader, if given a
 * shared context, takes them to the GPU; finish() collects the result or does the upload itself.
 * The `laid_out_` future is the gate between them: the sprites, plan and pages may be touched by
 * others only once it is set.
 */
#include "app/painting.h"

#include "engine/log/log.h"
#include "engine/sprites/atlas_cache.h"

namespace app {

std::unique_ptr<Painting> Painting::start(ReadSprites read, const std::filesystem::path& cache_folder) {
    std::unique_ptr<Painting> painting(new Painting());
    Painting* p = painting.get();
    p->cache_folder_ = cache_folder;
    // Shared because std::async may copy or move the task, while the future is taken here. The
    // task uses the bare pointer `p`, which stays valid because the destructor waits for the
    // producer.
    auto laid_out = std::make_shared<std::promise<std::string>>();
    p->laid_out_ = laid_out->get_future().share();
    p->producer_ = std::async(std::launch::async, [p, laid_out, read = std::move(read), cache_folder] {
        std::string error;
        const engine::SpriteLibrary* sprites = read(error);
        if (!sprites) return laid_out->set_value(error.empty() ? "the sprites cannot be read" : error);
        p->sprites_ = *sprites;
        p->planned_ = engine::plan_atlas(p->sprites_, error);
        if (!p->planned_) return laid_out->set_value("the UI cannot be drawn: " + error);
        // Each page goes to the GPU as soon as it is read or painted, its pixels let go then,
        // not after the last page; the pages not drawn from at the start are let go on arrival.
        p->pages_.emplace(engine::pages_needed_at_start(*p->planned_));
        // Set before the pages are painted, so that whoever waits can begin taking them; `pages_`
        // has to exist by now.
        laid_out->set_value("");
        engine::cached_atlas(p->sprites_, cache_folder, *p->pages_);
    });
    return painting;
}

// The order matters: the uploader ends first, as it takes pages too; then the layout is awaited,
// so that `pages_` can be read; then the pages left are drained, without which the producer would
// never finish.
Painting::~Painting() {
    if (uploader_.valid()) uploader_.wait();
    laid_out_.wait();
    // The reader waits for each page to be taken before it reads the next.
    if (pages_)
        while (pages_->take()) {
        }
    if (producer_.valid()) producer_.wait();
}

bool Painting::laid_out(std::string& error) {
    const std::string& why = laid_out_.get();
    if (why.empty()) return true;
    error = why;
    return false;
}

// With no context, or on a second call, `first` runs at once on the caller's thread with false,
// and the upload under way is not disturbed.
void Painting::upload_with(std::unique_ptr<engine::SharedContext> context, std::function<void(bool current)> first) {
    if (!context || uploader_.valid()) {
        if (first) first(false);
        return;
    }
    context_ = std::move(context);
    first_ = std::move(first);
    uploader_ = std::async(std::launch::async, [this] { return upload_there(); });
}

Painting::Uploaded Painting::upload_there() {
    Uploaded out;
    std::string why;
    if (!context_->make_current(why)) {
        engine::log::info("window: the UI's pictures go to the GPU on the drawing thread: {}", why);
        if (first_) first_(false);
        // The plan goes back with the result, and finish() uploads from it on its own thread.
        if (laid_out(out.error)) out.planned = std::move(planned_);
        return out;
    }
    if (first_) first_(true);
    if (laid_out(out.error)) out.textures = engine::UiAtlasTextures::upload(std::move(*planned_), *pages_, out.error);
    context_->release();
    return out;
}

std::unique_ptr<engine::UiPainter> Painting::finish(std::string& error) {
    Uploaded up;
    if (uploader_.valid()) {
        up = uploader_.get();
    } else if (laid_out(up.error)) {
        up.planned = std::move(planned_);
    }
    if (!up.textures && up.planned) up.textures = engine::UiAtlasTextures::upload(std::move(*up.planned), *pages_, up.error);
    context_.reset();  // current nowhere now; its hidden window goes
    if (!up.textures) {
        error = up.error.empty() ? "the atlas was asked for twice" : up.error;
        return nullptr;
    }
    auto painter = engine::UiPainter::create(sprites_, std::move(*up.textures), error);
    // The key and the file's path are captured by value, so the painter can read pages back after
    // this object is gone. With no cache folder no page source is set.
    if (painter && !cache_folder_.empty()) {
        const std::uint64_t key = engine::atlas_key(sprites_);
        painter->set_page_source([key, file = engine::atlas_cache_path(cache_folder_, key)](
                                     const engine::SpriteAtlas& atlas, std::size_t page, const engine::PageRows& rows) {
            std::string why;
            if (engine::stream_atlas_cache_page(file, key, atlas, page, rows, why)) return true;
            engine::log::info("UI atlas: page {} not read back from {} ({}); painting it", page, file.string(), why);
            return false;
        });
    }
    return painter;
}

}  // namespace app
