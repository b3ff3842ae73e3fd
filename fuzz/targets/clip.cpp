// Animation clips: parse, then play on an object that has what tracks name (a child
// "Panel", Image and CanvasGroup fields), at an ordinary and at an absurd speed.

#include "app/runtime.h"
#include "engine/animation/animator.h"
#include "engine/animation/clip_library.h"
#include "engine/core/world.h"
#include "fuzz/fuzz_one.h"
#include "fuzz/verbose.h"

#include <limits>
#include <memory>
#include <string>
#include <string_view>

int fuzz_one(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto document = engine::parse_json(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!document) return fuzz::rejected(error);
    auto clip = engine::parse_clip(*document, "clips/fuzz.json", error);
    if (!clip) return fuzz::rejected(error);

    engine::World world;
    world.set_registry(&app::all_classes());
    engine::ClipLibrary clips(world);
    const engine::ClassRegistry& classes = app::all_classes();
    auto root = std::make_unique<engine::GameObject>(world, "Root");
    auto panel = std::make_unique<engine::GameObject>(world, "Panel");
    panel->set_parent(root.get(), false);
    // Root and Panel get the same components, so a track can find its fields on either; a class
    // the registry lacks is skipped.
    for (const char* name : {"RectTransform", "Image", "CanvasGroup"})
        if (const engine::ClassInfo* info = classes.find(name)) {
            root->add_component(*info);
            panel->add_component(*info);
        }
    auto& animator = static_cast<engine::Animator&>(root->add_component(*classes.find("Animator")));
    animator.play_on_awake = false;
    // Taken before root is moved into the list: the move empties the unique_ptr but leaves the
    // object at this address, which adopt needs.
    engine::GameObject* r = root.get();
    std::vector<std::unique_ptr<engine::GameObject>> objects;
    objects.push_back(std::move(root));
    objects.push_back(std::move(panel));
    world.adopt(std::move(objects), {r});

    // Moves the clip out of its result, which must not be used after this.
    animator.add_clip("fuzz", std::make_shared<const engine::AnimationClip>(std::move(*clip)));
    animator.play("fuzz");
    // Eight steps of 0.05 make 0.4 seconds of play at the ordinary speed.
    for (int i = 0; i < 8; ++i) world.step(0.05f);
    // The largest finite float, about 3.4e38; even times a 0.05 step it stays finite, at about
    // 1.7e37.
    animator.speed = std::numeric_limits<float>::max();
    for (int i = 0; i < 2; ++i) world.step(0.05f);
    // Runs while `clips` still exists: locals are destroyed in reverse order, so `clips` goes
    // before the world it was built on.
    world.destroy_scene_objects();
    return 0;
}
