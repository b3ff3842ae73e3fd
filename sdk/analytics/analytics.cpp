/*
 * Keeps each outgoing event in memory and appends the sent ones as JSON lines to a file once the
 * service is up. track_event() and custom_event() build an entry, send() stamps and stores it,
 * then either delivers it or notes its index for later; default_instance() delivers that backlog
 * and ends the waiting. record() stores entries without putting them on that path, so the memory
 * list can hold more than the file.
 */
#include "sdk/analytics/analytics.h"

#include "engine/core/world.h"
#include "engine/log/log.h"

#include <array>
#include <utility>

namespace sdk {

namespace {

constexpr std::array<std::pair<DependencyStatus, std::string_view>, 8> status_names{{
    {DependencyStatus::Available, "Available"},
    {DependencyStatus::UnavailableDisabled, "UnavailableDisabled"},
    {DependencyStatus::UnavailableInvalid, "UnavailableInvalid"},
    {DependencyStatus::UnavailableMissing, "UnavailableMissing"},
    {DependencyStatus::UnavailablePermission, "UnavailablePermission"},
    {DependencyStatus::UnavailableUpdating, "UnavailableUpdating"},
    {DependencyStatus::UnavailableUpdaterequired, "UnavailableUpdaterequired"},
    {DependencyStatus::UnavailableOther, "UnavailableOther"},
}};

// Runs on the check's own thread: only the file system is asked.
DependencyStatus probe_sink(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_directory(file.parent_path(), error)) return DependencyStatus::UnavailableMissing;
    // Append mode creates the file when it is absent and leaves its contents alone, so the test
    // can run beside the open sink.
    std::ofstream probe(file, std::ios::app | std::ios::binary);
    return probe ? DependencyStatus::Available : DependencyStatus::UnavailablePermission;
}

}  // namespace

std::string_view status_name(DependencyStatus status) {
    for (const auto& [value, name] : status_names)
        if (value == status) return name;
    return "UnavailableOther";
}

Analytics::Analytics(engine::World& world, const std::filesystem::path& data_folder)
    : world_(world), path_(data_folder / file_name) {
    std::error_code error;
    std::filesystem::create_directories(data_folder, error);
    out_.open(path_, std::ios::app | std::ios::binary);
    world_.set_service<Analytics>(this);
}

Analytics::~Analytics() {
    if (!queue_.empty())
        engine::log::info("analytics: {} events were never delivered (the service did not come up)", queue_.size());
    if (world_.service<Analytics>() == this) world_.set_service<Analytics>(nullptr);
}

void Analytics::track_event(std::string_view category, std::string_view action, std::string_view label) {
    send({{"kind", "tracked"},
          {"category", std::string(category)},
          {"action", std::string(action)},
          {"label", std::string(label)}});
}

void Analytics::custom_event(std::string_view name) { send({{"kind", "custom"}, {"name", std::string(name)}}); }

// The reference points into events_ and is valid only until the next event is added, since growth
// can move the entries. The entry is not queued: after a tracked event, a record and a custom
// event sent before the service is up, the queue holds 0 and 2.
const engine::Value& Analytics::record(std::string_view kind, engine::Value::Object fields) {
    engine::Value::Object entry{{"kind", std::string(kind)}};
    for (auto& field : fields) entry.push_back(std::move(field));
    return events_.emplace_back(stamped(std::move(entry)));
}

std::shared_future<DependencyStatus> Analytics::check_dependencies() const {
    // std::async copies the path, so the thread does not use this object. The last future to go
    // waits for the probe to finish.
    return std::async(std::launch::async, probe_sink, path_).share();
}

void Analytics::default_instance() {
    if (up_) return;
    up_ = true;
    engine::log::info("analytics: the service is up; delivering {} queued events", queue_.size());
    for (std::size_t index : queue_) deliver(events_[index]);
    queue_.clear();
}

void Analytics::send(engine::Value::Object event) {
    const engine::Value& sent = events_.emplace_back(stamped(std::move(event)));
    if (up_)
        deliver(sent);
    else
        queue_.push_back(events_.size() - 1);
}

engine::Value Analytics::stamped(engine::Value::Object event) const {
    // The stamp is the time of sending, and a queued event keeps it however late it is delivered.
    event.emplace_back("frame", world_.time().frame);
    event.emplace_back("real_time", world_.time().real);
    return engine::Value(std::move(event));
}

void Analytics::deliver(const engine::Value& event) {
    // Flushed per line: a crash loses no event that was delivered.
    if (out_) out_ << engine::to_json(event) << '\n' << std::flush;
    // Tested after the write, so it catches both a failed open and a failed write.
    if (!out_ && !reported_) {
        reported_ = true;
        engine::log::error("analytics: cannot write {}; events are kept in memory only", path_.string());
    }
}

}  // namespace sdk
