#pragma once
// AdJournal: every request, show, close and reward of an ad network, one JSON line each in
// `ads.jsonl` of the data folder, and listed among the analytics events when there is an
// Analytics service (so `dump events` shows them in order with everything else):
//   {"kind":"ads","event":"request","format":"interstitial","placement":"Default","frame":12,"real_time":0.2}
// A file that cannot be written is reported once in the log.

#include "engine/core/value.h"

#include <filesystem>
#include <fstream>
#include <string_view>

namespace engine {
class World;
}

namespace sdk {

class AdJournal {
public:
    static constexpr std::string_view file_name = "ads.jsonl";

    AdJournal(engine::World& world, const std::filesystem::path& data_folder);

    // Appends one entry: {"kind":"ads","event":...} with `fields`, the frame and the real time.
    void write(std::string_view event, engine::Value::Object fields = {});
    std::size_t written() const { return written_; }

private:
    engine::World& world_;
    std::filesystem::path path_;
    std::ofstream out_;
    bool reported_ = false;
    std::size_t written_ = 0;
};

}  // namespace sdk
