#include "app/window_loop.h"

#include <chrono>
#include <thread>

namespace app {

namespace {
// Until the renderer draws the scene, a frame is this colour.
constexpr engine::Color background{0.10f, 0.12f, 0.16f, 1};
// Where vsync does not hold the frame rate (no vblank, as under Xvfb), frames are held to
// this pace instead of spinning a core.
constexpr std::chrono::microseconds shortest_frame{1'000'000 / 120};
}  // namespace

std::unique_ptr<WindowLoop> WindowLoop::open(Runtime& runtime, bool windowed, std::string& error) {
    auto window = engine::Window::open(runtime.world.screen(), {"dragrace", windowed}, error);
    if (!window) return nullptr;
    return std::unique_ptr<WindowLoop>(new WindowLoop(runtime, std::move(window)));
}

WindowLoop::WindowLoop(Runtime& runtime, std::unique_ptr<engine::Window> window)
    : rt_(runtime), window_(std::move(window)), capture_(runtime.world, runtime.options.data_dir) {
    rt_.frame = [this] { frame(); };
    rt_.screenshot = [this](const std::filesystem::path& file, std::string& error) {
        capture_.capture_path(file, 1);
        frame();
        if (capture_failures_.empty()) return true;
        error.clear();
        for (const std::string& f : capture_failures_) error += (error.empty() ? "" : "; ") + f;
        return false;
    };
}

WindowLoop::~WindowLoop() {
    rt_.frame = nullptr;
    rt_.screenshot = nullptr;
}

void WindowLoop::frame() {
    const auto started = std::chrono::steady_clock::now();
    engine::World& world = rt_.world;
    engine::ScreenSettings& screen = world.screen();
    const auto events = pump_.pump(world.input(), window_->width(), window_->height());
    if (events.resized) window_->resized(screen, events.resized->first, events.resized->second);
    if (events.quit) world.quit();
    window_->apply(screen);

    window_->clear(background);
    world.step(clock_.tick());
    capture_failures_.clear();
    if (capture_.pending())
        capture_failures_ =
            capture_.write([this] { return window_->read_pixels(window_->width(), window_->height()); });
    window_->present();
    std::this_thread::sleep_until(started + shortest_frame);
}

void WindowLoop::play() {
    while (!rt_.world.has_quit()) frame();
}

}  // namespace app
