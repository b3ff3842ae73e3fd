/*
 * Fills the registry through chained add calls, including the two classes that the ad and toast
 * prefabs need on their roots.
 */
#include "sdk/sdk_classes.h"

#include "engine/core/class_info.h"
#include "sdk/ads/house_ad_layer.h"
#include "sdk/effects/image_effects.h"
#include "sdk/toast/screen_toast.h"
#include "sdk/tween/panel_tween.h"

namespace sdk {

void add_sdk_classes(engine::ClassRegistry& registry) {
    registry.add<MotionBlur>().add<RadialBlur>().add<PanelTween>().add<HouseAdLayer>().add<ToastNotice>();
}

}  // namespace sdk
