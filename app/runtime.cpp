/*
 * Builds one game from its options in a fixed order, and finds the default folders for its data,
 * cache and content. Start-up goes from log and classes to content, settings, saved progress,
 * sound, services and lastly the scene list; a step that fails ends it with a null result and a
 * reason. Later steps use what earlier ones made, so they can't be reordered freely. After
 * start-up, a change of the content mounts reads the sound tables again at once, while sprites
 * wait until they are next asked for.
 */
#include "app/runtime.h"

#include "app/recorded_pages.h"
#include "app/window_shell.h"

#include "engine/log/log.h"
#include "engine/math/random.h"
#include "engine/animation/animation_classes.h"
#include "engine/audio/audio_source.h"
#include "engine/camera/camera.h"
#include "engine/content/bundle_source.h"
#include "engine/content/folder_source.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/physics_classes.h"
#include "engine/render/render_classes.h"
#include "engine/sprites/sprite_loader.h"
#include "engine/ui/ui_classes.h"
#include "game/game_setup.h"
#include "game/services/app_constants.h"
#include "game/services/ad_placement.h"
#include "sdk/sdk_classes.h"
#include "vehicle/camera/camera_classes.h"
#include "vehicle/vehicle_classes.h"

#include <cstdlib>
#include <unistd.h>

namespace app {

namespace {
constexpr const char* sound_folder = "sounds";  // tables of the sound clips' names and lengths
const std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
}  // namespace

std::chrono::steady_clock::time_point process_start() { return started; }

// A variable that is set but empty counts as unset: with XDG_DATA_HOME="" and HOME=/home/u the
// result is /home/u/.local/share/dragrace. With neither, the folder depends on where the process
// was started.
std::filesystem::path default_data_dir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "dragrace";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "dragrace";
    return std::filesystem::current_path() / "dragrace-data";
}

std::filesystem::path default_cache_dir() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "dragrace" / "bundles";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".cache" / "dragrace" / "bundles";
    return std::filesystem::current_path() / "dragrace-cache" / "bundles";
}

std::filesystem::path default_content_dir() {
    std::error_code error;
    // The error_code form doesn't throw, so a system without a readable /proc falls through to the
    // working directory.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // For /b/app/game the walk tests /b/app/content/scenes.json, then /b/content/scenes.json, and
    // takes the first that exists. The root folder itself is not tested.
    if (!error) {
        // The build puts content/ at the top of the build folder; the binary sits in app/.
        for (auto dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
            if (std::filesystem::exists(dir / "content" / "scenes.json")) return dir / "content";
    }
    return std::filesystem::current_path() / "content";
}

void add_all_classes(engine::ClassRegistry& registry) {
    engine::add_ui_classes(registry);
    engine::add_physics_classes(registry);
    engine::add_animation_classes(registry);
    engine::add_camera_classes(registry);
    engine::add_particle_classes(registry);
    engine::add_render_classes(registry);
    engine::add_audio_classes(registry);
    sdk::add_sdk_classes(registry);
    vehicle::add_vehicle_classes(registry);
    vehicle::add_vehicle_camera_classes(registry);
    game::install(registry);
}

const engine::ClassRegistry& all_classes() {
    // A function-local static is built on the first call, once even if threads race for it. It is
    // separate from the registry each Runtime fills for itself.
    static const engine::ClassRegistry registry = [] {
        engine::ClassRegistry r;
        add_all_classes(r);
        return r;
    }();
    return registry;
}

// Services and systems get references and pointers to members, which stay valid because the
// Runtime lives on the heap and only its owning pointer moves. An early return destroys the
// half-built Runtime through its destructor.
std::unique_ptr<Runtime> Runtime::start(const RuntimeOptions& options, std::string& error) {
    if (!options.headless && !options.shell) {
        error = "a run in a window needs the window shell (sound, browser)";
        return nullptr;
    }
    std::unique_ptr<Runtime> rt(new Runtime());
    // Copied before anything else, since read_deployment() takes the content folder and page
    // overrides from the member.
    rt->options = options;
    engine::log::open_log({options.data_dir / "dragrace.log", options.headless});
    // Tests whether a seed was given, not its value: a seed of 0 is applied too.
    if (options.seed) engine::seed_default_random(*options.seed);

    add_all_classes(rt->registry);
    rt->world.set_registry(&rt->registry);
    rt->content.mount_back(std::make_shared<engine::FolderSource>(options.content_dir));
    rt->world.set_service<engine::ContentMounts>(&rt->content);
    engine::AssetBundlesSettings bundles;
    bundles.cache_folder = options.cache_dir.empty() ? options.data_dir / "bundles" : options.cache_dir;
    bundles.offline = options.offline;
    // A simulated clock would run far ahead of a real transfer.
    if (options.headless) bundles.network_wait = std::chrono::milliseconds(16);
    rt->assets = std::make_unique<engine::AssetBundles>(rt->world, rt->content, std::move(bundles));
    rt->loader = std::make_unique<engine::SceneLoader>(rt->world, rt->registry, rt->content);
    // Before the saved progress is touched: a bad settings file stops the start. The settings
    // are the app's own: read before any bundle is mounted.
    if (!rt->read_deployment(error)) return nullptr;
    if (!options.bundle.empty()) {
        auto bundle = engine::open_bundle_file(options.bundle, error);
        if (!bundle) return nullptr;
        // The change callback is not registered yet, so this mount doesn't trigger it; the
        // read_sound_tables() call further down covers the bundle's sounds.
        rt->content.mount_front(std::move(bundle));
    }
    rt->physics = std::make_unique<engine::PhysicsSystem>(rt->world);
    rt->ui = std::make_unique<engine::UiInput>(rt->world);

    auto opened = engine::PrefStore::open(options.data_dir / "prefs.sqlite");
    if (!opened) {
        error = opened.error;
        return nullptr;
    }
    rt->prefs = std::move(opened.store);
    rt->world.set_prefs(rt->prefs.get());

    rt->clips = std::make_unique<engine::ClipLibrary>(rt->world);
    if (options.headless)
        rt->audio = std::make_unique<engine::SilentAudioDevice>(rt->world);
    else
        rt->audio = options.shell->open_audio(rt->world);
    if (!rt->read_sound_tables(error)) return nullptr;
    // A bundle mounted later (the bootstrap's) brings its own sounds and sprites.
    rt->content.on_change([rt = rt.get()] {
        std::string why;
        // Nobody is waiting for a result by now, so a bad table is logged and the game runs on.
        if (!rt->read_sound_tables(why)) engine::log::error("sounds: {}", why);
        rt->fill_sprite_sizes_on_first_use();
    });
    rt->fill_sprite_sizes_on_first_use();
    rt->world.set_service<engine::SpriteSizes>(&rt->sprite_sizes);
    rt->analytics = std::make_unique<sdk::Analytics>(rt->world, options.data_dir);
    rt->ads = std::make_unique<sdk::HouseAdNetwork>(rt->world, options.data_dir,
                                                    [](int p) { return std::string(game::placement_name(p)); });
    rt->toast = std::make_unique<sdk::ScreenToast>(rt->world);
    if (options.headless) {
        auto recorded = std::make_unique<RecordedPages>(rt->world, *rt->analytics);
        // The typed pointer is taken before ownership moves to `pages`; it lives exactly as long
        // as that object.
        rt->recorded_pages = recorded.get();
        rt->pages = std::move(recorded);
    } else {
        rt->pages = options.shell->open_pages();
    }
    rt->world.set_service<engine::ExternalPages>(rt->pages.get());
    auto list = engine::SceneManager::read_scene_list(*rt->loader, error);
    if (!list) {
        error = "content " + options.content_dir.string() + ": " + error;
        return nullptr;
    }
    // load_first_scene() takes the front of this list without checking, so an empty one must not
    // get past here.
    if (list->empty()) {
        error = "content " + options.content_dir.string() + ": scenes.json lists no scene";
        return nullptr;
    }
    rt->scenes = std::make_unique<engine::SceneManager>(rt->world, *rt->loader, std::move(*list));
    return rt;
}

// Reads and checks into a local and publishes only once the page overrides are applied, so a
// failure leaves `deployment` as it was.
bool Runtime::read_deployment(std::string& error) {
    auto doc = loader->read_file(settings_file, error);
    auto read = doc ? app::read_deployment(*doc, settings_file, error, options.content_dir) : std::nullopt;
    if (!read) {
        error = "content " + options.content_dir.string() + ": " + error;
        return false;
    }
    if (!apply_overrides(*read, options.pages, error)) return false;
    deployment = std::move(*read);
    world.set_service<game::Deployment>(&deployment);
    // Shared by the whole process, unlike the world service: a second Runtime would replace the
    // address for the first.
    game::APPCONSTANTS::SERVER_URL = deployment.server_url;
    return true;
}

Runtime::~Runtime() {
    // Objects may still point at the store and the scene manager: let them go first.
    world.destroy_scene_objects();
}

// Headless runs read the sprite files only if a script asks for a picture's size.
void Runtime::fill_sprite_sizes_on_first_use() {
    // The SpriteSizes argument goes unused because sprite_library() fills the same member itself;
    // its pointer only serves as the success flag.
    sprite_sizes.fill_on_first_use([this](engine::SpriteSizes&, std::string& why) { return sprite_library(why) != nullptr; });
}

// Stops at the first table that fails, with those before it already given to the audio device. A
// folder with no .json file is a success. Needs `loader` and `audio` to exist.
bool Runtime::read_sound_tables(std::string& error) {
    for (const std::string& file : content.list(sound_folder)) {
        if (!file.ends_with(".json")) continue;
        auto table = loader->read_file(file, error);
        if (!table || !audio->load_clips(*table, file, error)) return false;
    }
    return true;
}

const engine::SpriteLibrary* Runtime::sprite_library(std::string& error) {
    const std::uint64_t generation = content.generation();
    if (sprites_ && sprites_generation_ == generation) return &*sprites_;
    // A failure is reported once per change of the mounts; the sprites read before stay.
    sprites_generation_ = generation;
    // Filled apart from `sprites_`, so a failure leaves the old library in place: the failing call
    // returns null, and the next one at the same generation returns the old sprites. If none were
    // ever read, the next call tries again.
    engine::SpriteLibrary library;
    // Content without this file gives an empty library, which counts as a success.
    if (content.contains("sprites/fonts.json")) {
        library = engine::load_sprites(content, error);
        if (!error.empty() || !engine::fill_sprite_sizes(library, sprite_sizes, error)) return nullptr;
    }
    // Replaces the previous library, so pointers returned before a change of mounts are dead after
    // this.
    return &sprites_.emplace(std::move(library));
}

bool Runtime::load_first_scene(const std::string& name, std::string& error) {
    const std::string first = name.empty() ? scenes->scene_list().front() : name;
    return scenes->load_now(first, error);
}

}  // namespace app
