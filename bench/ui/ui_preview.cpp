// Draws a race level's UI into a PNG, for looking at the artwork:
//   ui_preview OUT.png [--scene 1] [--frames 120] [--arabic] [--show PATH]... [--hide PATH]...
//                      [--set PATH:sprite] [--fill PATH:amount] [--turn PATH:degrees]

#include "bench/ui/ui_scene.h"
#include "engine/platform/png.h"
#include "engine/ui/image.h"
#include "game/frontend/main_menu_controller.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ui_preview OUT.png [--scene N] [--frames N] [--arabic] [--show PATH] [--hide PATH]\n");
        return 2;
    }
    std::string scene = "1";
    int frames = 120;
    // Edits wait here until the level is loaded and stepped, then run in command-line order, so of
    // two that set the same property the later one wins.
    std::vector<std::pair<std::string, std::string>> edits;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // A flag at the very end gets an empty value, so a closing --frames becomes 0 through
        // atoi. Flags not named below are stored as edits and also take the next argument.
        const std::string next = i + 1 < argc ? argv[i + 1] : "";
        if (a == "--scene") scene = next, ++i;
        else if (a == "--frames") frames = std::atoi(next.c_str()), ++i;
        else if (a == "--arabic") game::MainMenuController::language_id = 1;
        else edits.emplace_back(a, next), ++i;
    }
    std::string error;
    auto s = bench_ui::open_ui_scene(scene, frames, error);
    if (!s) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    engine::World& world = s->runtime->world;
    for (const auto& [what, arg] : edits) {
        // Splits at the last colon, so a path may hold colons of its own: A/B:0.5 gives the path
        // A/B and the value 0.5. For --show and --hide the whole argument is the path.
        const auto colon = arg.rfind(':');
        const std::string path = what == "--show" || what == "--hide" ? arg : arg.substr(0, colon);
        engine::GameObject* o = world.find(path);
        if (!o) {
            std::fprintf(stderr, "no object %s\n", path.c_str());
            return 1;
        }
        // Null when the object has no Image; --set and --fill then change nothing, while the other
        // edits do not need one.
        auto* image = o->get_component<engine::Image>();
        if (what == "--show") o->set_active(true);
        else if (what == "--hide") o->set_active(false);
        else if (what == "--set" && image) image->sprite = arg.substr(colon + 1);
        else if (what == "--fill" && image) image->set_fill_amount(std::stof(arg.substr(colon + 1)));
        else if (what == "--turn") o->transform().set_local_euler_angles({0, 0, std::stof(arg.substr(colon + 1))});
    }
    // No world step runs after the edits, so no game update can undo them before they are drawn.
    s->window->clear({0.35f, 0.42f, 0.5f, 1});
    s->painter->draw(world, s->window->width(), s->window->height());
    const engine::Pixels frame = s->window->read_pixels(s->window->width(), s->window->height());
    if (!engine::write_png(argv[1], frame, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %d x %d, %d draw calls, atlas %zu pictures on %zu page(s), built in %.1f ms\n", argv[1],
                frame.width, frame.height, s->painter->draw_calls(), s->painter->atlas().entries.size(),
                s->painter->atlas().pages.size(), s->painter->atlas().build_seconds * 1000);
    return 0;
}
