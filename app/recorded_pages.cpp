/*
 * Turns each request to open a page into a log line and a stored entry, numbered by frame and
 * placed among the analytics events by their count.
 */
#include "app/recorded_pages.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/platform/web_address.h"
#include "sdk/analytics/analytics.h"

namespace app {

RecordedPages::RecordedPages(const engine::World& world, const sdk::Analytics& analytics)
    : world_(world), analytics_(analytics) {}

void RecordedPages::open(std::string_view url) {
    engine::Value::Object entry{{"kind", "page"}, {"url", std::string(url)}};
    std::string why;
    if (engine::is_web_address(url, why)) {
        engine::log::info("pages: would open {} (headless)", url);
    } else {
        engine::log::error("pages: refused to open {}: {}", engine::quoted_address(url), why);
        entry.emplace_back("refused", why);
    }
    entry.emplace_back("frame", world_.time().frame);
    entry.emplace_back("real_time", world_.time().real);
    // The count is taken at the moment of the request: with 3 events already sent, `after` is 3,
    // so the page sorts behind the third event.
    requests_.push_back({std::move(entry), analytics_.events().size()});
}

}  // namespace app
