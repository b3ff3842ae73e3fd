#pragma once
// FrameCapture: the window's ScreenCapture. Captures asked for during a frame are taken once
// the frame is drawn, each from the frame drawn again at its multiplier times the screen size
// (the window may draw a large one over the next frames, then save() it); their PNG files are
// encoded and written on a worker, so the next frames stay on time. Destruction waits for
// every file still being written.

#include "engine/core/world.h"
#include "engine/platform/picture_writer.h"
#include "engine/platform/pixels.h"
#include "engine/platform/screen_capture.h"

#include <filesystem>
#include <functional>
#include <memory>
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
    // The pictures to take for the pending captures: one a multiplier, with every file that
    // wants it.
    struct Picture {
        int multiplier = 1;
        std::vector<std::filesystem::path> files;
    };
    // Takes every pending capture. Adds to `failures` one message for each capture refused (no
    // file name, a multiplier out of range), naming it; each is logged too.
    std::vector<Picture> take(std::vector<std::string>& failures);
    // Queues the files of a picture taken.
    void save(const std::vector<std::filesystem::path>& files, std::shared_ptr<const Pixels> picture);
    // Takes every pending capture and queues its file; `frame(m)` draws this frame at m times
    // the screen size and returns its pixels (once for each multiplier asked for). Returns the
    // captures refused, as take() does.
    std::vector<std::string> write(const std::function<Pixels(int multiplier)>& frame);
    // Waits until every queued file is written; returns the write failures since the last call.
    std::vector<std::string> finish();

private:
    struct Request {
        std::filesystem::path file;
        int multiplier = 1;
    };
    World& world_;
    std::filesystem::path folder_;
    std::vector<Request> requests_;
    PictureWriter writer_;  // last: joined first, while the rest is intact
};

}  // namespace engine
