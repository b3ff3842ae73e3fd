/*
 * Registers the engine's UI component classes with the registry it is given, in one chain of
 * calls. A new UI class needs its header included here and its own add in the chain to be
 * registered by this function.
 */
#include "engine/ui/ui_classes.h"

#include "engine/ui/button.h"
#include "engine/ui/button_keys.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/slider.h"
#include "engine/ui/vertical_layout.h"
#include "engine/ui/text.h"

namespace engine {

void add_ui_classes(ClassRegistry& registry) {
    registry.add<Canvas>()
        .add<RectTransform>()
        .add<CanvasGroup>()
        .add<Image>()
        .add<Text>()
        .add<Button>()
        .add<ButtonKeys>()
        .add<Slider>()
        .add<Scrollbar>()
        .add<ScrollRect>()
        .add<VerticalLayout>();
}

}  // namespace engine
