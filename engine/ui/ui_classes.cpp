#include "engine/ui/ui_classes.h"

#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace engine {

void add_ui_classes(ClassRegistry& registry) { registry.add<Button>().add<Text>(); }

}  // namespace engine
