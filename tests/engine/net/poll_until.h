#pragma once
// Polls a downloader as a frame loop would until a condition holds, with a bound on the frames
// (1 ms apart) so a broken transfer fails the test instead of hanging it.

#include "engine/net/download.h"

#include <chrono>
#include <thread>

namespace test {

template <class Done>
bool poll_until(engine::net::Downloader& downloader, Done done, int max_frames = 10000) {
    for (int frame = 0; frame < max_frames; ++frame) {
        downloader.poll();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace test
