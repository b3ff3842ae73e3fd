/*
 * Collects screenshot requests during a frame and turns them into pictures and queued files once
 * the frame can be drawn. Requests are checked in take(), not when made, so a bad one is reported
 * there. write() does the whole round at once; a caller that draws a picture over several frames
 * uses take() and later save().
 */
#include "engine/platform/frame_capture.h"

#include "engine/log/log.h"

#include <algorithm>

namespace engine {

FrameCapture::FrameCapture(World& world, std::filesystem::path folder) : world_(world), folder_(std::move(folder)) {
    world_.set_service<ScreenCapture>(this);
}

FrameCapture::~FrameCapture() {
    // Another capture may have taken over the service since, and it must stay registered.
    if (world_.service<ScreenCapture>() == this) world_.set_service<ScreenCapture>(nullptr);
}

void FrameCapture::capture(const std::string& file_name, int multiplier) {
    capture_path(folder_ / file_name, multiplier);
}

void FrameCapture::capture_path(std::filesystem::path file, int multiplier) {
    requests_.push_back({std::move(file), multiplier});
}

std::vector<FrameCapture::Picture> FrameCapture::take(std::vector<std::string>& failures) {
    // Requests for a.png at 1, b.png at 4 and c.png at 1 give two pictures: multiplier 1 with
    // a.png and c.png, and multiplier 4 with b.png.
    std::vector<Picture> pictures;  // each size is drawn once
    for (Request& r : requests_) {
        std::string error;
        // A path ending in a separator, such as "shots/", has no file name.
        if (r.file.filename().empty()) {
            error = "screenshot '" + r.file.string() + "': no file name";
        } else if (r.multiplier < 1 || r.multiplier > 16) {
            error = "screenshot " + r.file.string() + ": the multiplier " + std::to_string(r.multiplier) +
                    " is not between 1 and 16";
        } else {
            auto it = std::find_if(pictures.begin(), pictures.end(),
                                   [&](const Picture& p) { return p.multiplier == r.multiplier; });
            if (it == pictures.end()) it = pictures.insert(pictures.end(), {r.multiplier, {}});
            it->files.push_back(std::move(r.file));
        }
        if (!error.empty()) {
            log::error("{}", error);
            failures.push_back(std::move(error));
        }
    }
    requests_.clear();
    return pictures;
}

void FrameCapture::save(const std::vector<std::filesystem::path>& files, std::shared_ptr<const Pixels> picture) {
    // The files share one set of pixels, which is freed when the last holder lets go.
    for (const std::filesystem::path& file : files) writer_.write(file, picture);
}

std::vector<std::string> FrameCapture::write(const std::function<Pixels(int multiplier)>& frame) {
    std::vector<std::string> failures;
    for (const Picture& p : take(failures)) save(p.files, std::make_shared<const Pixels>(frame(p.multiplier)));
    return failures;
}

std::vector<std::string> FrameCapture::finish() { return writer_.finish(); }

}  // namespace engine
