#pragma once
// The pixel size of every sprite by name, for an image's natural size. Content fills it
// when the sprites are built; the world offers it as a service
// (world.set_service<SpriteSizes>(&sizes)).

#include "engine/math/vec.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class SpriteSizes {
public:
    // False, with the reason in `error`, for an empty name or a size that is not positive.
    [[nodiscard]] bool add(std::string name, Vec2 pixels, std::string& error);
    std::optional<Vec2> find(std::string_view name) const;
    std::size_t count() const { return sizes_.size(); }

private:
    std::map<std::string, Vec2, std::less<>> sizes_;
};

}  // namespace engine
