/*
 * Switches the running world from one listed scene to another. load notes a name and load_async
 * starts reading a file on another thread; both leave the switch to a callback at a frame's end,
 * while load_now does it at once. The three meet in switch_to, which builds the new scene
 * completely before it destroys the old one, so a failed load leaves the current scene running.
 * The pending name and the single background load are shared with those callbacks, and a newer
 * request replaces an older one of its kind.
 */
#include "engine/scene/scene_manager.h"

#include "engine/core/world.h"
#include "engine/log/log.h"

#include <algorithm>

namespace engine {

namespace {
std::string scene_file(std::string_view name) { return "scenes/" + std::string(name) + ".json"; }

// A listed scene whose file no mount holds (a level before its bundle is accepted) names both:
// "scene '3': scenes/3.json: in no content mount (content folder ...)".
std::optional<Value> read_scene(const SceneLoader& loader, std::string_view name, std::string& error) {
    auto doc = loader.read_file(scene_file(name), error);
    if (!doc) error = "scene '" + std::string(name) + "': " + error;
    return doc;
}
}  // namespace

// The reading thread works on this through a raw pointer, so it must outlive the read. The wait
// has to be explicit: members are destroyed in reverse order, so read_error would be gone before
// the future's own destructor waited.
struct SceneManager::AsyncLoad {
    std::string name;
    std::int64_t frame = 0;  // requested in this frame
    std::future<std::optional<Value>> document;
    std::string read_error;  // written by the reading thread before the future is ready
    std::shared_ptr<SceneLoadProgress> progress = std::make_shared<SceneLoadProgress>();
};

SceneManager::SceneManager(World& world, SceneLoader& loader, std::vector<std::string> scene_list)
    : world_(world), loader_(loader), scenes_(std::move(scene_list)) {
    world_.set_service(this);
}

SceneManager::~SceneManager() {
    if (async_ && async_->document.valid()) async_->document.wait();
    if (world_.service<SceneManager>() == this) world_.set_service<SceneManager>(nullptr);
}

// The order of the list gives the build indices. Duplicates are refused, since build_index would
// find just the first.
std::optional<std::vector<std::string>> SceneManager::read_scene_list(const SceneLoader& loader, std::string& error) {
    auto doc = loader.read_file("scenes.json", error);
    if (!doc) return std::nullopt;
    const Value* list = doc->find("scenes");
    if (!list || !list->is_array()) {
        error = "scenes.json: expected { \"scenes\": [ names ] }";
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const Value& item : list->as_array()) {
        if (!item.is_string() || item.as_string().empty()) {
            error = "scenes.json: a scene name must be a non-empty string, found " + describe_value(item);
            return std::nullopt;
        }
        if (std::find(names.begin(), names.end(), item.as_string()) != names.end()) {
            error = "scenes.json: scene '" + item.as_string() + "' is listed twice";
            return std::nullopt;
        }
        names.push_back(item.as_string());
    }
    return names;
}

int SceneManager::build_index(std::string_view name) const {
    auto it = std::find(scenes_.begin(), scenes_.end(), name);
    return it == scenes_.end() ? -1 : int(it - scenes_.begin());
}

bool SceneManager::check_listed(std::string_view name, std::string& error) const {
    if (build_index(name) >= 0) return true;
    error = "scene '" + std::string(name) + "' is not in the scene list";
    return false;
}

// Tests that the file is present, not that it parses; the read serves to get the message for a
// missing one.
bool SceneManager::loadable(std::string_view name, std::string& error) const {
    if (!check_listed(name, error)) return false;
    const std::string file = scene_file(name);
    if (loader_.content().contains(file)) return true;
    error = "scene '" + std::string(name) + "': " + loader_.content().read(file).error;
    return false;
}

bool SceneManager::load_now(std::string_view name, std::string& error) {
    if (!check_listed(name, error)) return false;
    auto doc = read_scene(loader_, name, error);
    return doc && switch_to(name, *doc, error);
}

bool SceneManager::switch_to(std::string_view name, const Value& document, std::string& error) {
    auto build = loader_.build(document, scene_file(name), error);
    if (!build) return false;
    world_.destroy_scene_objects();
    active_name_ = std::string(name);
    world_.adopt(std::move(build->objects), build->roots);
    log::info("scene '{}' loaded (build index {})", name, build_index(name));
    return true;
}

// The first request queues the callback and later ones before it runs replace the name, so
// load("a") followed by load("b") loads b alone.
void SceneManager::load(std::string_view name) {
    const bool queued = pending_.has_value();
    pending_ = std::string(name);
    if (queued) return;
    world_.at_frame_end([this] {
        // Taken out before loading, so a load() made during the switch queues a callback of its
        // own and is not lost.
        const std::string next = *pending_;
        pending_.reset();
        std::string error;
        if (!load_now(next, error)) {
            last_error_ = error;
            log::error("cannot load scene: {}", error);
        }
    });
}

void SceneManager::load(int index) {
    if (index < 0 || index >= scene_count()) {
        last_error_ = "no scene has build index " + std::to_string(index);
        log::error("cannot load scene: {}", last_error_);
        return;
    }
    load(scenes_[std::size_t(index)]);
}

std::shared_ptr<const SceneLoadProgress> SceneManager::load_async(std::string_view name) {
    auto load = std::make_unique<AsyncLoad>();
    load->name = std::string(name);
    load->frame = world_.time().frame;
    auto progress = load->progress;
    std::string error;
    if (!check_listed(name, error)) {
        progress->done = true;
        progress->error = error;
        last_error_ = error;
        log::error("cannot load scene: {}", error);
        return progress;
    }
    if (async_) {
        log::info("scene '{}' replaces the background load of '{}'", name, async_->name);
        async_->progress->done = true;
        async_->progress->error = "replaced by a load of '" + std::string(name) + "'";
        if (async_->document.valid()) async_->document.wait();
    }
    AsyncLoad* raw = load.get();
    // launch::async forces a separate thread; a deferred call would do the reading in get(), at
    // the switch. raw stays valid when load is moved into async_, as the object itself does not
    // move.
    load->document = std::async(std::launch::async, [this, raw] { return read_scene(loader_, raw->name, raw->read_error); });
    // Must be read before async_ is replaced: an older load's callback is still queued and will
    // serve the new one, so a second is not needed.
    const bool polling = async_ != nullptr;
    async_ = std::move(load);
    if (!polling) world_.at_frame_end([this] { poll_async(); });
    return progress;
}

// The switch lands at the end of the frame after the request, whatever the disk's speed, so
// runs repeat exactly.
void SceneManager::poll_async() {
    if (!async_) return;
    // A request made in frame 10 is put off by the poll of frame 10 and goes on in frame 11.
    if (world_.time().frame <= async_->frame) {
        world_.at_frame_end([this] { poll_async(); });
        return;
    }
    // Emptied first, so a load_async called during the switch starts afresh with its own callback.
    auto load = std::move(async_);
    // Waits here if the read is not finished; once it returns, the thread is done writing
    // read_error.
    auto doc = load->document.get();
    std::string error = load->read_error;
    load->progress->progress = 0.9f;
    if (doc && switch_to(load->name, *doc, error)) {
        load->progress->progress = 1;
    } else {
        load->progress->error = error;
        last_error_ = error;
        log::error("cannot load scene: {}", error);
    }
    // Set on success and failure alike, so a caller waiting for it can stop.
    load->progress->done = true;
}

// Requires that a SceneManager has been made for this world and is still alive.
SceneManager& scenes(World& world) { return *world.service<SceneManager>(); }

}  // namespace engine
