// Saves pictures of a race as the renderer draws it: the intro, the launch, mid-race and the
// finish gantry, as PNGs in the folder given (default: the working folder).
//
//   render_preview [folder] [level] [car]

#include "bench/render/race_session.h"
#include "engine/platform/png.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const std::filesystem::path folder = argc > 1 ? argv[1] : ".";
    const std::string level = argc > 2 ? argv[2] : "1";
    const int car = argc > 3 ? std::atoi(argv[3]) : 0;
    std::string error;
    auto session = render_bench::RaceSession::open(level, car, error);
    if (!session) {
        std::fprintf(stderr, "render_preview: %s\n", error.c_str());
        return 1;
    }
    std::filesystem::create_directories(folder);
    auto save = [&](const std::string& name) {
        session->draw();
        const auto stats = session->renderer->stats();
        if (!engine::write_png(folder / (name + ".png"), session->target->read_pixels(), error))
            std::fprintf(stderr, "render_preview: %s\n", error.c_str());
        std::printf("%s: %d draw calls, %d triangles\n", name.c_str(), stats.draw_calls, stats.triangles);
    };
    struct Shot {
        const char* name;
        float z;  // the player's car past this point (m), or the frame below
        int frame;
    };
    const Shot shots[] = {{"1_intro", -1, 60},  {"2_countdown", -1, 200}, {"3_launch", 3, 0},
                          {"4_speed", 150, 0}, {"5_late", 330, 0},       {"6_finish", 402, 0}};
    int frame = 0;
    for (const Shot& shot : shots) {
        for (; frame < 60 * 90; ++frame) {
            const engine::GameObject* car_object = session->player();
            if (shot.z < 0 ? frame >= shot.frame : car_object && car_object->transform().position().z > shot.z) break;
            session->step();
            session->draw();  // every frame, as a window would (particles and blur history move on)
        }
        save(shot.name);
    }
    return 0;
}
