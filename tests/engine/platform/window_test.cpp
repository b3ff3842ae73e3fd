// The window shell on a real GLES 3.0 context.

#include "engine/platform/frame_capture.h"
#include "engine/platform/png.h"
#include "engine/platform/window.h"

#include "tests/engine/platform/temp_dir.h"
#include "tests/support/gl_window.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace engine {
namespace {

using platform_test::TempDir;

void expect_colour(const Pixels& p, int x, int y, std::array<int, 4> rgba) {
    const std::uint8_t* px = p.at(x, y);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(int(px[i]), rgba[std::size_t(i)], 1) << "channel " << i << " at " << x << ", " << y;
}

class RealWindow : public testing::Test {
protected:
    void SetUp() override {
        screen.width = 64;
        screen.height = 48;
        std::string why_not;
        window = test_support::open_gl_window(screen, why_not);
        // Skipping in SetUp keeps the test body from running, so the tests may use `window`
        // without a null check.
        if (!window) GTEST_SKIP() << "no display driver could open a GLES 3.0 window: " << why_not;
    }
    ScreenSettings screen;
    std::unique_ptr<Window> window;
    TempDir dir;
};

TEST_F(RealWindow, AClearedFrameReadsBackAndSavesAsAPngOfThatColour) {
    EXPECT_EQ(screen.width, 64);
    EXPECT_EQ(screen.height, 48);
    EXPECT_FALSE(screen.fullscreen);
    window->clear({1, 0.5f, 0, 1});
    // Read before present(): once the buffers are swapped, what the back buffer holds is no longer
    // defined.
    const Pixels frame = window->read_pixels(screen.width, screen.height);
    ASSERT_EQ(frame.rgba.size(), 64u * 48u * 4u);
    std::string error;
    ASSERT_TRUE(write_png(dir / "frame.png", frame, error)) << error;
    window->present();

    auto back = read_png(dir / "frame.png", error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width, 64);
    EXPECT_EQ(back->height, 48);
    // The four corners and a point inside, so a lost last row or column would show.
    for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 47}, {63, 47}, {31, 20}})
        expect_colour(*back, x, y, {255, 128, 0, 255});
}

TEST_F(RealWindow, GameControllersStartOnlyWhenAskedAndStopWithTheWindow) {
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u) << "scanned for controllers before the first frame";
    window->start_controllers();
    // SDL counts how often a subsystem is started. If the second call were counted, the single
    // stop when the window goes would leave controllers running and the check after reset() would
    // fail.
    window->start_controllers();  // once
    EXPECT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
    window.reset();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

// The check leaves SDL's video subsystem running so that the next window need not connect again,
// and that window takes over the hold. SDL counts starts, so asking twice must still leave one
// hold, or video would outlive the window.
TEST_F(RealWindow, TheDisplayCheckStaysConnectedForTheNextWindowWhichLetsItGo) {
    window.reset();
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    std::string error;
    ASSERT_TRUE(Window::display_available(error)) << error;
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the display was let go before the window opened";
    ASSERT_TRUE(Window::display_available(error)) << error;  // asked again: the same hold
    window = Window::open(screen, {"test window", true}, error);
    ASSERT_TRUE(window) << error;
    window.reset();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the check's hold outlived the window it was kept for";
}

TEST_F(RealWindow, ReadPixelsPutsTheTopRowFirst) {
    window->clear({0, 0, 1, 1});
    // The bottom quarter red (GL counts rows from the bottom).
    glEnable(GL_SCISSOR_TEST);
    // Twelve rows up from the bottom are rows 36 to 47 counted from the top, which is why row 35
    // is still blue and row 36 already red.
    glScissor(0, 0, 64, 12);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The scissor also limits glClear, so leaving it on would clip later clears in this context.
    glDisable(GL_SCISSOR_TEST);
    const Pixels frame = window->read_pixels(64, 48);
    window->present();
    expect_colour(frame, 10, 0, {0, 0, 255, 255});
    expect_colour(frame, 10, 35, {0, 0, 255, 255});
    expect_colour(frame, 10, 36, {255, 0, 0, 255});
    expect_colour(frame, 10, 47, {255, 0, 0, 255});
}

TEST_F(RealWindow, FollowsTheScreenSizeTheScriptsSet) {
    screen.width = 96;
    screen.height = 54;
    window->apply(screen);
    EXPECT_EQ(window->width(), 96);
    EXPECT_EQ(window->height(), 54);
    EXPECT_EQ(screen.width, 96);
    EXPECT_EQ(screen.height, 54);
    // Opened windowed: the scripts' full screen does not take over the desktop.
    screen.fullscreen = true;
    window->apply(screen);
    // apply() writes back what the window really does, so the scripts read full screen as off
    // after asking for it.
    EXPECT_FALSE(screen.fullscreen);
}

TEST_F(RealWindow, CapturesAreWrittenFromTheDrawnFrameAtTheirMultiplier) {
    World world;
    FrameCapture capture(world, dir / "shots");
    // Constructing the capture registers it as the world's ScreenCapture, which is how scripts
    // reach it without knowing the class.
    ASSERT_EQ(world.service<ScreenCapture>(), &capture);
    // capture() only notes the request, as nothing is drawn yet. The picture is taken in write(),
    // after the clear and before present().
    world.service<ScreenCapture>()->capture("Screenshot1.png", 4);
    capture.capture("", 4);
    capture.capture("bad.png", 0);
    window->clear({0, 1, 0, 1});
    // The callback supplies the frame at the multiplier a request asked for. The empty name and
    // the multiplier 0 come back as failures from write() itself, in the order requested.
    const auto failures = capture.write([&](int multiplier) {
        return upscale(window->read_pixels(window->width(), window->height()), multiplier);
    });
    window->present();
    // Waits for the file to be complete before it is read below; it has no failures of its own,
    // since the two bad requests were already reported.
    EXPECT_TRUE(capture.finish().empty());
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(failures[0].find("no file name"), std::string::npos) << failures[0];
    EXPECT_NE(failures[1].find("bad.png"), std::string::npos) << failures[1];
    EXPECT_FALSE(capture.pending());

    std::string error;
    auto shot = read_png(dir / "shots" / "Screenshot1.png", error);
    ASSERT_TRUE(shot) << error;
    EXPECT_EQ(shot->width, 64 * 4);
    EXPECT_EQ(shot->height, 48 * 4);
    // The far corner of the 256 by 192 picture, which is there only if the enlargement covered the
    // full size.
    expect_colour(*shot, 255, 191, {0, 255, 0, 255});
}

// Once the display is found, the GL driver loads on a thread of its own while the game's
// start opens other libraries: the two must never wait for each other. In a child process, so that a hang
// fails the test instead of stopping the run.
TEST(WindowStart, TheFirstWindowOpensWhileAnotherThreadOpensLibraries) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so it does not run the test program's exit handlers or
    // report results a second time. Its exit code carries the outcome: 0 opened, 77 no window, 78
    // no library to use.
    if (child == 0) {
        // A library that is not loaded yet, mapped and let go again and again meanwhile.
        const char* library = nullptr;
        for (const char* name : {"libzip.so.4", "libsqlite3.so.0", "liblzma.so.5", "libbz2.so.1"})
            if (!dlopen(name, RTLD_NOW | RTLD_NOLOAD)) {
                if (void* h = dlopen(name, RTLD_NOW)) {
                    dlclose(h);
                    library = name;
                    break;
                }
            }
        if (!library) _exit(78);
        std::atomic<bool> done{false};
        std::thread opener([&] {
            // Loading and unloading over and over keeps the dynamic linker busy, so a driver load
            // that waits on this thread in the wrong order has many chances to hang.
            while (!done)
                if (void* h = dlopen(library, RTLD_NOW)) dlclose(h);
        });
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string why_not;
        bool opened = Window::display_available(why_not);
        ScreenSettings screen;
        screen.width = 32;
        screen.height = 32;
        opened = opened && test_support::open_gl_window(screen, why_not) != nullptr;
        // Must be set before join(), or the opener would loop on and the child would never end.
        done = true;
        opener.join();
        _exit(opened ? 0 : 77);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // WNOHANG returns 0 while the child still runs, so the parent can watch the deadline instead
    // of blocking along with a hung child.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            // Collects the killed child, so that it does not linger as a zombie for the rest of
            // the run.
            waitpid(child, &status, 0);
            FAIL() << "opening the window hung";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // An exit code means something only after a normal exit, so this check has to come before the
    // codes are compared.
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no display driver could open a GLES 3.0 window";
    if (WEXITSTATUS(status) == 78) GTEST_SKIP() << "no library left to open";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace engine
