#pragma once
// Analytics: the two outgoing channels, fire and forget. A tracked event is a category, an
// action and a label; a custom event is a bare name. Each event becomes one JSON line of
// `analytics.jsonl` in the data folder and an entry of events() (the automation runner
// dumps them):
//   {"kind":"tracked","category":"LevelProgression","action":"Complete","label":"Level1","frame":812,"real_time":13.53}
//   {"kind":"custom","name":"level:1Started","frame":240,"real_time":4.0}
// Other layers may note their own outgoing requests in the same list (record), for example
//   {"kind":"ad","operation":"SHOW_BANNER","placement":"MainMenu","frame":241,"real_time":4.02}
// Registers itself as the world's Analytics service. A file that cannot be written is
// reported once in the log; sending goes on in memory.

#include "engine/core/value.h"

#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

namespace engine {
class World;
}

namespace sdk {

class Analytics {
public:
    static constexpr std::string_view file_name = "analytics.jsonl";

    // Appends to `data_folder`/analytics.jsonl, making the folder when it is missing.
    Analytics(engine::World& world, const std::filesystem::path& data_folder);
    ~Analytics();
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    void track_event(std::string_view category, std::string_view action, std::string_view label);
    void custom_event(std::string_view name);
    // An event of another outgoing channel (ads, say) kept in the same list and file; `fields`
    // follow the kind.
    void record(std::string_view kind, engine::Value::Object fields);

    // Every event sent through this object, oldest first, as written to the file.
    const std::vector<engine::Value>& events() const { return events_; }
    const std::filesystem::path& file() const { return path_; }

private:
    void send(engine::Value::Object event);

    engine::World& world_;
    std::filesystem::path path_;
    std::ofstream out_;
    bool reported_ = false;
    std::vector<engine::Value> events_;
};

}  // namespace sdk
