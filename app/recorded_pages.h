#pragma once
// RecordedPages: the pages of a headless run. Nothing is opened; each request is logged and
// kept, to be shown among the analytics events by `dump events`:
//   {"kind":"page","url":"https://...","frame":812,"real_time":13.53}
//   {"kind":"page","url":"file:///etc/passwd","refused":"the scheme 'file:' is not http: or https:",...}
// An address a window run would refuse is refused here too.

#include "engine/core/external_pages.h"
#include "engine/core/value.h"

#include <cstddef>
#include <vector>

namespace engine {
class World;
}
namespace sdk {
class Analytics;
}

namespace app {

class RecordedPages final : public engine::ExternalPages {
public:
    RecordedPages(const engine::World& world, const sdk::Analytics& analytics);

    void open(std::string_view url) override;

    struct Request {
        engine::Value entry;
        std::size_t after = 0;  // how many analytics events had been sent when it came
    };
    const std::vector<Request>& requests() const { return requests_; }

private:
    const engine::World& world_;
    const sdk::Analytics& analytics_;
    std::vector<Request> requests_;
};

}  // namespace app
