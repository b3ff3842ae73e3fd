#include "sdk/sdk_classes.h"

#include "engine/core/class_info.h"
#include "sdk/effects/image_effects.h"
#include "sdk/tween/panel_tween.h"

namespace sdk {

void add_sdk_classes(engine::ClassRegistry& registry) {
    registry.add<MotionBlur>().add<RadialBlur>().add<PanelTween>();
}

}  // namespace sdk
