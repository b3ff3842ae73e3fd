#include "app/window_loop.h"

#include "engine/gl/program.h"
#include "engine/log/log.h"
#include "sdk/tween/panel_tween.h"

#include <malloc.h>

#include <future>
#include <GLES3/gl3.h>
#include <limits>
#include <thread>
#include <utility>

namespace app {

namespace {
// Where vsync does not hold the frame rate (no vblank, as under Xvfb), frames are held to
// this pace instead of spinning a core.
constexpr std::chrono::microseconds shortest_frame{1'000'000 / 120};
constexpr engine::Color letterbox{0, 0, 0, 1};

using clock = std::chrono::steady_clock;

// The painted atlas is kept beside the bundle cache ($XDG_CACHE_HOME/dragrace, or the data
// folder); nowhere without either.
std::filesystem::path atlas_folder(const Runtime& runtime) {
    const RuntimeOptions& o = runtime.options;
    if (!o.cache_dir.empty()) return o.cache_dir.parent_path() / "ui-atlas";
    if (!o.data_dir.empty()) return o.data_dir / "ui-atlas";
    return {};
}
}  // namespace

std::unique_ptr<WindowLoop> WindowLoop::open(Runtime& runtime, bool windowed, std::string& error) {
    // Painting leaves each worker's malloc arena with megabytes free at its top, which glibc
    // keeps resident once freed large blocks have raised its trim threshold (the atlas pages
    // do); a fixed threshold hands that memory back as it is freed (about 55 MB).
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    const auto painting_began = clock::now();
    // Gone before the window: its uploads use a context that shares the window's.
    std::unique_ptr<engine::Window> window;
    // The UI's sprites are read and painted (or read back) on other threads while the window
    // and GL come up, and go to the GPU while the first frame draws its scene.
    auto painting = read_and_paint(runtime);
    window = engine::Window::open(runtime.world.screen(), {"dragrace", windowed}, error);
    if (!window) return nullptr;
    // The renderer's noise texture is drawn there too, first, while this thread compiles the
    // renderer's shaders.
    std::string why;
    auto shared = window->share_context(why);
    if (!shared) engine::log::info("window: the UI's pictures go to the GPU on the drawing thread: {}", why);
    std::future<unsigned> noise;
    if (shared) {
        auto made = std::make_shared<std::promise<unsigned>>();
        noise = made->get_future();
        painting->upload_with(std::move(shared), [made](bool current) {
            std::string why_not;
            unsigned texture = current ? engine::Renderer::make_noise_texture(why_not) : 0;
            if (texture) glFinish();  // drawn before the window's context samples it
            made->set_value(texture);
        });
    }
    auto renderer = engine::Renderer::create(error, !noise.valid());
    if (!renderer) {
        error = "the 3D renderer cannot run: " + error;
        return nullptr;
    }
    // The runtime's sprites are read by now, and not touched again.
    if (!painting->laid_out(error)) return nullptr;
    auto loop = std::unique_ptr<WindowLoop>(
        new WindowLoop(runtime, std::move(window), std::move(renderer), std::move(painting), painting_began));
    loop->noise_ = std::move(noise);
    return loop;
}

bool WindowLoop::take_noise() {
    if (!noise_.valid()) return failure_.empty();
    unsigned texture = noise_.get();
    std::string error;
    // Not made on the other thread: made here.
    if (!texture) texture = engine::Renderer::make_noise_texture(error);
    if (texture) {
        renderer_->set_noise_texture(texture);
        return true;
    }
    failure_ = "the 3D renderer cannot run: " + error;
    engine::log::error("window: {}", failure_);
    rt_.world.quit();
    return false;
}

std::unique_ptr<Painting> WindowLoop::read_and_paint(Runtime& runtime) {
    return Painting::start([&runtime](std::string& error) { return runtime.sprite_library(error); },
                           atlas_folder(runtime));
}

std::unique_ptr<engine::UiPainter> WindowLoop::paint(Runtime& runtime, std::string& error) {
    const auto painting_began = clock::now();
    auto painting = read_and_paint(runtime);
    if (!painting->laid_out(error)) return nullptr;
    return ready(painting->finish(error), painting->sprites(), painting_began, error);
}

bool WindowLoop::take_painter() {
    if (!painting_) return painter_ != nullptr;
    std::string error;
    painter_ = ready(painting_->finish(error), painting_->sprites(), painting_began_, error);
    painting_.reset();
    if (painter_) return true;
    // The window cannot draw the game after all: it stops it, and says why.
    failure_ = error;
    engine::log::error("window: {}", failure_);
    rt_.world.quit();
    return false;
}

std::unique_ptr<engine::UiPainter> WindowLoop::ready(std::unique_ptr<engine::UiPainter> painter,
                                                     const engine::SpriteLibrary& sprites,
                                                     std::chrono::steady_clock::time_point painting, std::string& error) {
    if (!painter) {
        error = "the UI cannot be drawn: " + error;
        return nullptr;
    }
    // A panel's open/close tween fades its whole subtree.
    painter->set_object_alpha([](const engine::GameObject& o) {
        const auto* tween = o.get_component<sdk::PanelTween>();
        return tween ? tween->openness : 1.0f;
    });
    engine::log::info("window: open with {} sprites painted {} ms after it began", sprites.sprites.size(),
                      std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - painting).count());
    return painter;
}

WindowLoop::WindowLoop(Runtime& runtime, std::unique_ptr<engine::Window> window,
                       std::unique_ptr<engine::Renderer> renderer, std::unique_ptr<Painting> painting,
                       clock::time_point painting_began)
    : rt_(runtime),
      window_(std::move(window)),
      renderer_(std::move(renderer)),
      painting_(std::move(painting)),
      painting_began_(painting_began),
      capture_(runtime.world, runtime.options.data_dir) {
    rt_.world.set_drawn(true);
    rt_.frame = [this] { frame(); };
    rt_.screenshot = [this](const std::filesystem::path& file, std::string& error) {
        capture_.capture_path(file, 1);
        frame();
        // A script reads its pictures back: the file is complete when the command ends.
        for (std::string& f : finish_screenshots()) capture_failures_.push_back(std::move(f));
        if (capture_failures_.empty()) return true;
        error.clear();
        for (const std::string& f : capture_failures_) error += (error.empty() ? "" : "; ") + f;
        return false;
    };
}

WindowLoop::~WindowLoop() {
    draw_screenshots(true);  // nothing asked for is lost; the writer then writes them all
    rt_.frame = nullptr;
    rt_.screenshot = nullptr;
    rt_.world.set_drawn(false);
}

void WindowLoop::frame() {
    const auto started = clock::now();
    engine::World& world = rt_.world;
    engine::ScreenSettings& screen = world.screen();
    const auto events = pump_.pump(world.input(), window_->width(), window_->height());
    if (events.resized) window_->resized(screen, events.resized->first, events.resized->second);
    if (events.quit) world.quit();
    window_->apply(screen);

    const float real_seconds = clock_.tick();
    world.step(frame_step_ > 0 ? frame_step_ : real_seconds);
    if (rt_.sprites_generation() != rt_.content.generation() && take_painter()) {
        // A bundle came or went: its sprites are painted before the frame that may show them.
        std::string error;
        if (auto painter = paint(rt_, error))
            painter_ = std::move(painter);
        else
            engine::log::error("sprites: {}; the old pictures stay", error);
    }
    const auto stepped = clock::now();
    window_->clear(letterbox);
    const int width = window_->width(), height = window_->height();
    if (!take_noise()) return;
    const engine::SceneFrame scene = renderer_->gather(world, width, height);
    renderer_->submit(scene, width, height);
    const engine::Renderer::Stats drawn_3d = renderer_->stats();
    // The first frame's UI waits here for its pictures, which went to the GPU meanwhile.
    if (!take_painter()) return;
    painter_->draw(world, width, height);
    int draw_calls = drawn_3d.draw_calls + painter_->draw_calls();
    capture_failures_.clear();
    const auto shooting = clock::now();
    // A picture asked for now starts with the next frame: this one has drawn enough.
    draw_calls += draw_screenshots(false, started);
    if (capture_.pending()) take_screenshots(scene);
    const auto drawn = clock::now();
    stats_.screenshots = drawn - shooting;
    window_->present();
    const auto shown = clock::now();
    // Once the picture is shown: the programs of the scene's surfaces out of view are linked
    // (a race's launch then links none), and after a frame that linked any (the window's
    // first, a scene's) the compiler is let go, the pages that frees going back to the system
    // (glibc would keep them in its heap).
    renderer_->link_ahead();
    if (engine::gl::release_compiler()) malloc_trim(0);
    const auto presented = clock::now();
    stats_.step = stepped - started;
    stats_.draw = drawn - stepped;
    stats_.present = presented - drawn;
    stats_.draw_calls = draw_calls;
    stats_.triangles = drawn_3d.triangles;
    if (!shown_) {
        shown_ = true;
        engine::log::info("window: first frame shown {} ms after the start",
                          std::chrono::duration_cast<std::chrono::milliseconds>(shown - process_start()).count());
        window_->start_controllers();
    }
    if (frame_step_ <= 0) std::this_thread::sleep_until(started + shortest_frame);
}

void WindowLoop::take_screenshots(const engine::SceneFrame& scene) {
    const int width = window_->width(), height = window_->height();
    for (engine::FrameCapture::Picture& p : capture_.take(capture_failures_)) {
        if (p.multiplier == 1) {
            capture_.save(p.files, std::make_shared<const engine::Pixels>(window_->read_pixels(width, height)));
            continue;
        }
        const int w = width * p.multiplier, h = height * p.multiplier;
        if (!LargeScreenshot::fits(w, h)) {
            engine::log::error("screenshot at {} x: {} x {} is larger than this GL can draw; the frame is enlarged "
                               "instead",
                               p.multiplier, w, h);
            capture_.save(p.files, std::make_shared<const engine::Pixels>(
                                       engine::upscale(window_->read_pixels(width, height), p.multiplier)));
            continue;
        }
        // The canvas scales to the screen: for the larger picture the screen is that large
        // while its UI is gathered, and no script runs in between. The scene's view depends
        // only on the screen's shape, the same at any multiplier: this frame's is kept.
        engine::ScreenSettings& screen = rt_.world.screen();
        const engine::ScreenSettings kept = screen;
        screen.width = w;
        screen.height = h;
        engine::UiFrame ui = painter_->gather(rt_.world, w, h);
        screen = kept;
        large_shots_.push_back(
            std::make_unique<LargeScreenshot>(scene, std::move(ui), w, h, std::move(p.files), letterbox));
        if (large_shots_.size() > 1) large_shots_.front()->keep_for_next();
    }
}

int WindowLoop::draw_screenshots(bool all, clock::time_point frame_started) {
    int draw_calls = 0;
    stats_.screenshot_target = false;
    // The time this frame has left of a 60 Hz frame, less what showing it will take.
    constexpr double frame_ms = 1000.0 / 60;
    present_ms_ = 0.8 * present_ms_ + 0.2 * std::chrono::duration<double, std::milli>(stats_.present).count();
    const double budget_ms =
        all ? std::numeric_limits<double>::infinity()
            : frame_ms - present_ms_ - std::chrono::duration<double, std::milli>(clock::now() - frame_started).count();
    while (!large_shots_.empty()) {
        LargeScreenshot& shot = *large_shots_.front();
        std::string error;
        const bool complete = shot.advance(*renderer_, *painter_, error, budget_ms);
        draw_calls += shot.draw_calls();
        stats_.screenshot_target = shot.made_target();
        if (!error.empty()) {
            std::string names;
            for (const auto& f : shot.files()) names += (names.empty() ? "" : ", ") + f.string();
            engine::log::error("screenshot {}: {}", names, error);
            drawing_failures_.push_back("screenshot " + names + ": " + error);
        } else if (complete) {
            capture_.save(shot.files(), shot.take());
        }
        if (complete) {
            auto targets = shot.leftovers();
            large_shots_.pop_front();
            if (!large_shots_.empty()) large_shots_.front()->reuse(std::move(targets));
        }
        if (!all) break;
    }
    return draw_calls;
}

std::vector<std::string> WindowLoop::finish_screenshots() {
    draw_screenshots(true);
    std::vector<std::string> failures = std::exchange(drawing_failures_, {});
    for (std::string& f : capture_.finish()) failures.push_back(std::move(f));
    return failures;
}

void WindowLoop::play() {
    while (!rt_.world.has_quit()) frame();
}

}  // namespace app
