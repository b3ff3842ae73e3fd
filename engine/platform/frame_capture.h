#pragma once
// FrameCapture: the window's ScreenCapture. Captures asked for during a frame are written
// once the frame is drawn, before it is shown, each from the frame drawn again at its
// multiplier times the screen size.

#include "engine/core/world.h"
#include "engine/platform/pixels.h"
#include "engine/platform/screen_capture.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class FrameCapture : public ScreenCapture {
public:
    // Joins `world` as its ScreenCapture; file names are taken inside `folder`.
    FrameCapture(World& world, std::filesystem::path folder);
    ~FrameCapture() override;
    FrameCapture(const FrameCapture&) = delete;
    FrameCapture& operator=(const FrameCapture&) = delete;

    void capture(const std::string& file_name, int multiplier) override;
    // A path as given, relative to the working folder (automation).
    void capture_path(std::filesystem::path file, int multiplier);

    bool pending() const { return !requests_.empty(); }
    // Writes every pending capture; `frame(m)` draws this frame at m times the screen size
    // and returns its pixels (once for each multiplier asked for). Returns one message for
    // each capture that failed, naming its file; each is logged too.
    std::vector<std::string> write(const std::function<Pixels(int multiplier)>& frame);

private:
    struct Request {
        std::filesystem::path file;
        int multiplier = 1;
    };
    World& world_;
    std::filesystem::path folder_;
    std::vector<Request> requests_;
};

}  // namespace engine
