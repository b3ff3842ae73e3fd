#pragma once
// Analytics: the two outgoing channels, fire and forget. A tracked event is a category, an
// action and a label; a custom event is a bare name. Every event sent is an entry of events()
// at once (the automation runner dumps them):
//   {"kind":"tracked","category":"LevelProgression","action":"Complete","label":"Level1","frame":812,"real_time":13.53}
//   {"kind":"custom","name":"level:1Started","frame":240,"real_time":4.0}
// The service itself comes up once: the game runs the start-up dependency check and, when it
// reports Available, brings the service up. Events sent before that wait in a queue and are
// delivered in the order they were sent; delivery is one JSON line of `analytics.jsonl` in the
// data folder (the local sink). Events sent after it are delivered at once.
// Other layers may list their own outgoing requests among the events (record), for example
//   {"kind":"ads","event":"show","format":"interstitial","placement":"OnPause","frame":241,"real_time":4.02}
// which the service never delivers (their channel keeps its own file).
// Registers itself as the world's Analytics service. A file that cannot be written is
// reported once in the log; sending goes on in memory.

#include "engine/core/value.h"

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <future>
#include <string_view>
#include <vector>

namespace engine {
class World;
}

namespace sdk {

// What the start-up dependency check reports.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};
std::string_view status_name(DependencyStatus status);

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
    // An entry of another outgoing channel (ads, say), listed among the events in the order it
    // came but never delivered by this service; `fields` follow the kind. The entry as listed,
    // stamped with the frame and the real time.
    const engine::Value& record(std::string_view kind, engine::Value::Object fields);

    // The start-up dependency check. It runs off the main thread and touches nothing of the
    // game's; the answer is ready when the future is. Available when the local sink can be
    // written, UnavailableMissing when its folder is gone, UnavailablePermission otherwise.
    [[nodiscard]] std::shared_future<DependencyStatus> check_dependencies() const;
    // The service's default application instance: obtaining it brings the service up. The
    // queued events are delivered now, in order. Main thread.
    void default_instance();
    bool up() const { return up_; }
    // Events sent and not yet delivered.
    std::size_t queued() const { return queue_.size(); }

    // Every event sent through this object, oldest first, as delivered to the file.
    const std::vector<engine::Value>& events() const { return events_; }
    const std::filesystem::path& file() const { return path_; }

private:
    void send(engine::Value::Object event);
    void deliver(const engine::Value& event);
    engine::Value stamped(engine::Value::Object event) const;

    engine::World& world_;
    std::filesystem::path path_;
    std::ofstream out_;
    bool reported_ = false;
    bool up_ = false;
    std::vector<engine::Value> events_;
    std::vector<std::size_t> queue_;  // indices into events_, oldest first
};

}  // namespace sdk
