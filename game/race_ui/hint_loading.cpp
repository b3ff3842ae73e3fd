#include "game/race_ui/hint_loading.h"

#include "engine/core/world.h"
#include "engine/math/random.h"

namespace game {

void hintLoading::describe(engine::ClassBuilder<hintLoading>& c) {
    c.field("hints", &hintLoading::hints)
        .field("hint_text", &hintLoading::hint_text).required()
        .field("hintsIndex", &hintLoading::hintsIndex)
        .field("isLinear", &hintLoading::isLinear)
        .routine("ShowHints", &hintLoading::ShowHints);
}

// Past the last hint the index goes to -1, so a linear run starts over at the first.
engine::Routine hintLoading::ShowHints() {
    const int count = int(hints.size());
    hintsIndex = isLinear ? hintsIndex + 1 : engine::default_random().range(0, count);
    if (world().time().scale != 0)
        co_await engine::wait_seconds(hint_seconds);
    else
        co_await engine::wait_real_seconds(hint_seconds);
    if (hintsIndex >= 0 && hintsIndex < count)
        hint_text->text = hints[std::size_t(hintsIndex)];
    else
        hintsIndex = -1;
}

}  // namespace game
