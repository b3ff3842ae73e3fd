/*
 * Keeps sprite sizes by name and checks each one as it is added. A filler, if set, runs inside the
 * first find() and adds its sizes through the same add(), so lookups need no separate loading
 * step.
 */
#include "engine/ui/sprite_sizes.h"

#include "engine/log/log.h"

#include <cmath>
#include <utility>
#include <fmt/format.h>

namespace engine {

bool SpriteSizes::add(std::string name, Vec2 pixels, std::string& error) {
    if (name.empty()) {
        error = "a sprite size needs a sprite name";
        return false;
    }
    // The finite test also turns away NaN and infinity.
    if (!(std::isfinite(pixels.x) && std::isfinite(pixels.y) && pixels.x > 0 && pixels.y > 0)) {
        error = fmt::format("sprite '{}': size {} x {} is not a positive pixel size", name, pixels.x, pixels.y);
        return false;
    }
    // Adding a name again replaces its earlier size.
    sizes_.insert_or_assign(std::move(name), pixels);
    return true;
}

std::optional<Vec2> SpriteSizes::find(std::string_view name) {
    // The filler is taken out before it runs, so a find() made from inside it does not start it
    // again, and a failed one is not retried. Sizes it added before failing stay, and the lookup
    // goes on with them.
    if (Filler filler = std::exchange(filler_, nullptr)) {
        std::string error;
        if (!filler(*this, error)) log::error("sprite sizes: {}", error);
    }
    const auto it = sizes_.find(name);
    if (it == sizes_.end()) return std::nullopt;
    return it->second;
}

}  // namespace engine
