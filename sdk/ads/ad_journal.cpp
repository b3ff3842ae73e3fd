/*
 * Turns each ad event into one JSON line, built by the Analytics service when there is one and
 * here otherwise, and flushes it to an append-only file at once.
 */
#include "sdk/ads/ad_journal.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "sdk/analytics/analytics.h"

namespace sdk {

AdJournal::AdJournal(engine::World& world, const std::filesystem::path& data_folder)
    : world_(world), path_(data_folder / file_name) {
    // The error code keeps a failed folder creation from throwing; the unopened stream then shows
    // it at the first write.
    std::error_code error;
    std::filesystem::create_directories(data_folder, error);
    out_.open(path_, std::ios::app | std::ios::binary);
}

void AdJournal::write(std::string_view event, engine::Value::Object fields) {
    fields.insert(fields.begin(), {"event", std::string(event)});
    engine::Value entry;
    if (auto* analytics = world_.service<Analytics>()) {
        entry = analytics->record("ads", std::move(fields));
    } else {
        // Put in front of "event", so the line starts with kind, then event.
        fields.insert(fields.begin(), {"kind", "ads"});
        fields.emplace_back("frame", world_.time().frame);
        fields.emplace_back("real_time", world_.time().real);
        entry = engine::Value(std::move(fields));
    }
    // Counts entries even when the file cannot be written.
    ++written_;
    if (out_) out_ << engine::to_json(entry) << '\n' << std::flush;
    if (!out_ && !reported_) {
        reported_ = true;
        engine::log::error("ads: cannot write {}; the ad journal is not kept", path_.string());
    }
}

}  // namespace sdk
