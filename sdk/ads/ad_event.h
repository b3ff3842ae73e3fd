#pragma once
// AdEvent: an ad network's event with its subscribers. Subscribing hands back an id; the
// subscriber keeps it and unsubscribes with it, so nobody is told twice by accident and a
// subscriber that goes away leaves nothing behind.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace sdk {

using AdSubscription = std::uint64_t;  // 0 is no subscription

template <class... Args>
class AdEvent {
public:
    using Handler = std::function<void(Args...)>;

    [[nodiscard]] AdSubscription subscribe(Handler handler) {
        handlers_.emplace_back(++next_, std::move(handler));
        return next_;
    }
    // Unknown ids (and 0) are ignored.
    void unsubscribe(AdSubscription id) {
        std::erase_if(handlers_, [id](const auto& entry) { return entry.first == id; });
    }
    std::size_t size() const { return handlers_.size(); }

    // Tells every subscriber, in the order they came; one that unsubscribes meanwhile is
    // still told this time.
    void emit(Args... args) const {
        const auto handlers = handlers_;
        for (const auto& entry : handlers) entry.second(args...);
    }

private:
    std::vector<std::pair<AdSubscription, Handler>> handlers_;
    AdSubscription next_ = 0;
};

}  // namespace sdk
