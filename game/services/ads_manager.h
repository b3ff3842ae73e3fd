#pragma once
// AdsManager: the single ad manager, kept alive across scenes.

#include "engine/core/component.h"

namespace game {

class AdsManager : public engine::Component {
public:
    static constexpr std::string_view class_name = "AdsManager";
    static void describe(engine::ClassBuilder<AdsManager>& c) { c.static_field("Instance", &Instance); }

    static inline engine::Ref<AdsManager> Instance;
};

}  // namespace game
