#include "app/painting.h"

#include "engine/log/log.h"
#include "engine/sprites/atlas_cache.h"

namespace app {

std::unique_ptr<Painting> Painting::start(const engine::SpriteLibrary& sprites,
                                          const std::filesystem::path& cache_folder, std::string& error) {
    auto planned = engine::plan_atlas(sprites, error);
    if (!planned) return nullptr;
    std::unique_ptr<Painting> painting(new Painting(sprites, std::move(*planned)));
    Painting* p = painting.get();
    p->producer_ = std::async(std::launch::async, [p, cache_folder] { engine::cached_atlas(p->sprites_, cache_folder, p->pages_); });
    return painting;
}

// Each page goes to the GPU as soon as it is read or painted, its pixels let go then, not after
// the last page; the pages not drawn from at the start are let go on arrival.
Painting::Painting(const engine::SpriteLibrary& sprites, engine::SpriteAtlas planned)
    : sprites_(sprites), pages_(engine::pages_needed_at_start(planned)), planned_(std::move(planned)) {}

Painting::~Painting() {
    if (uploader_.valid()) uploader_.wait();
    // The reader waits for each page to be taken before it reads the next.
    while (pages_.take()) {
    }
    if (producer_.valid()) producer_.wait();
}

void Painting::upload_with(std::unique_ptr<engine::SharedContext> context, std::function<void(bool current)> first) {
    if (!context || !planned_ || uploader_.valid()) {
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
        out.planned = std::move(planned_);
        return out;
    }
    if (first_) first_(true);
    out.textures = engine::UiAtlasTextures::upload(std::move(*planned_), pages_, out.error);
    context_->release();
    return out;
}

std::unique_ptr<engine::UiPainter> Painting::finish(std::string& error) {
    Uploaded up;
    if (uploader_.valid())
        up = uploader_.get();
    else
        up.planned = std::move(planned_);
    if (!up.textures && up.planned) up.textures = engine::UiAtlasTextures::upload(std::move(*up.planned), pages_, up.error);
    context_.reset();  // current nowhere now; its hidden window goes
    if (!up.textures) {
        error = up.error.empty() ? "the atlas was asked for twice" : up.error;
        return nullptr;
    }
    return engine::UiPainter::create(sprites_, std::move(*up.textures), error);
}

}  // namespace app
