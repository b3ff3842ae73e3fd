/*
 * Hands pictures from the calling thread to one worker through a queue guarded by mutex_. A single
 * condition variable carries every change: a file queued, a file finished, a stop asked for.
 * Failures gather under the same lock until finish() collects them; the worker stays alive after
 * that and takes further files.
 */
#include "engine/platform/picture_writer.h"

#include "engine/log/log.h"
#include "engine/platform/png.h"

#include <utility>

namespace engine {

PictureWriter::~PictureWriter() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so the worker cannot miss it between testing its condition and going
        // to sleep.
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void PictureWriter::write(std::filesystem::path file, std::shared_ptr<const Pixels> picture) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({std::move(file), std::move(picture)});
        if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    }
    // The worker and a thread in finish() wait on the same variable, so waking just one could wake
    // the wrong one.
    changed_.notify_all();
}

std::vector<std::string> PictureWriter::finish() {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough: the last job leaves it before its file is written.
    changed_.wait(lock, [this] { return queue_.empty() && !writing_; });
    return std::exchange(failures_, {});
}

void PictureWriter::run() {
    std::unique_lock lock(mutex_);
    while (true) {
        // The queue is emptied before stopping, so destruction loses no file.
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        writing_ = true;
        lock.unlock();

        std::string error;
        std::error_code ec;
        // The error code keeps a failure from throwing on this thread; write_png then reports the
        // file it could not write.
        if (job.file.has_parent_path()) std::filesystem::create_directories(job.file.parent_path(), ec);
        if (write_png(job.file, *job.picture, error))
            log::info("screenshot {} ({} x {})", job.file.string(), job.picture->width, job.picture->height);
        else
            log::error("{}", error);
        job.picture.reset();  // a 4x picture is large: freed as soon as it is written

        lock.lock();
        writing_ = false;
        if (!error.empty()) failures_.push_back(std::move(error));
        changed_.notify_all();
    }
}

}  // namespace engine
