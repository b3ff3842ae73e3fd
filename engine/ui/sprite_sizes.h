#pragma once
// The pixel size of every sprite by name, for an image's natural size. Content fills it
// when the sprites are built, or on the first question through a filler (headless runs
// rarely ask); the world offers it as a service (world.set_service<SpriteSizes>(&sizes)).

#include "engine/math/vec.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class SpriteSizes {
public:
    // False, with the reason in `error`, for an empty name or a size that is not positive.
    [[nodiscard]] bool add(std::string name, Vec2 pixels, std::string& error);
    std::optional<Vec2> find(std::string_view name);
    std::size_t count() const { return sizes_.size(); }

    // Called once, at the first find(); false, with the reason (logged), when it fails.
    using Filler = std::function<bool(SpriteSizes& sizes, std::string& error)>;
    void fill_on_first_use(Filler filler) { filler_ = std::move(filler); }

private:
    std::map<std::string, Vec2, std::less<>> sizes_;
    Filler filler_;
};

}  // namespace engine
