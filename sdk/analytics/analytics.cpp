#include "sdk/analytics/analytics.h"

#include "engine/core/world.h"
#include "engine/log/log.h"

namespace sdk {

Analytics::Analytics(engine::World& world, const std::filesystem::path& data_folder)
    : world_(world), path_(data_folder / file_name) {
    std::error_code error;
    std::filesystem::create_directories(data_folder, error);
    out_.open(path_, std::ios::app | std::ios::binary);
    world_.set_service<Analytics>(this);
}

Analytics::~Analytics() {
    if (world_.service<Analytics>() == this) world_.set_service<Analytics>(nullptr);
}

void Analytics::track_event(std::string_view category, std::string_view action, std::string_view label) {
    send({{"kind", "tracked"},
          {"category", std::string(category)},
          {"action", std::string(action)},
          {"label", std::string(label)}});
}

void Analytics::custom_event(std::string_view name) { send({{"kind", "custom"}, {"name", std::string(name)}}); }

void Analytics::record(std::string_view kind, engine::Value::Object fields) {
    engine::Value::Object event{{"kind", std::string(kind)}};
    for (auto& field : fields) event.push_back(std::move(field));
    send(std::move(event));
}

void Analytics::send(engine::Value::Object event) {
    event.emplace_back("frame", world_.time().frame);
    event.emplace_back("real_time", world_.time().real);
    engine::Value value(std::move(event));
    // Flushed per line: a crash loses no event that was sent.
    if (out_) out_ << engine::to_json(value) << '\n' << std::flush;
    if (!out_ && !reported_) {
        reported_ = true;
        engine::log::error("analytics: cannot write {}; events are kept in memory only", path_.string());
    }
    events_.push_back(std::move(value));
}

}  // namespace sdk
