#pragma once
// Process-wide singletons: the first copy registers itself and survives scene switches;
// any later copy (the next load of the same scene, say) destroys its own object.
//
//   void on_create() override { if (!engine::claim_singleton(*this, Instance)) return; ... }

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"

namespace engine {

template <class T>
bool claim_singleton(T& self, Ref<T>& instance) {
    if (instance && instance.get() != &self) {
        self.world().destroy(self.game_object());
        return false;
    }
    instance = &self;
    self.world().keep_alive(self.game_object());
    return true;
}

}  // namespace engine
