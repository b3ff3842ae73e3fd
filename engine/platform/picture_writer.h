#pragma once
// PictureWriter: PNG files encoded and written on a worker thread, in the order queued, so
// that the frame which asked for a large screenshot is not held up by the encoding. Each
// file is logged once written, or its failure logged, naming the file. Destruction waits
// for every queued file: nothing asked for is lost at shutdown.

#include "engine/platform/pixels.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class PictureWriter {
public:
    PictureWriter() = default;
    ~PictureWriter();
    PictureWriter(const PictureWriter&) = delete;
    PictureWriter& operator=(const PictureWriter&) = delete;

    // Queues `picture` for `file` (its folder is made when missing). Several files may share
    // one picture.
    void write(std::filesystem::path file, std::shared_ptr<const Pixels> picture);
    // Waits until every queued file is written; returns the failures since the last call.
    std::vector<std::string> finish();

private:
    struct Job {
        std::filesystem::path file;
        std::shared_ptr<const Pixels> picture;
    };
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> queue_;
    bool writing_ = false;   // the worker holds a job taken from the queue
    bool stopping_ = false;
    std::vector<std::string> failures_;
    std::thread worker_;     // started with the first file
};

}  // namespace engine
