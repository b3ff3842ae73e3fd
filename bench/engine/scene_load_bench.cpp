// Loading a 500-object scene: JSON text to a Value tree, the tree to built objects, and both
// (a fresh loader, so the prefab file is read and parsed too).
//
// The scene is generated to look like a level: nested objects with names, transforms, tags
// and layers; components with float, string, vector, colour, list and reference fields
// (paths and "#ids"); and prefab placements with overrides.

#include "engine/core/world.h"
#include "engine/content/folder_source.h"
#include "engine/scene/scene_loader.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using engine::Value;
using Obj = Value::Object;
using Arr = Value::Array;

// Carries the widest mix of field types in the scene: number, string, vector, list, a reference to
// an object and one to a component. The names given in describe are the keys the generated JSON
// uses, so a renamed field must change in both.
class Marker : public engine::Component {
public:
    static constexpr std::string_view class_name = "Marker";
    static void describe(engine::ClassBuilder<Marker>& c) {
        c.field("weight", &Marker::weight)
            .field("label", &Marker::label)
            .field("offset", &Marker::offset)
            .field("tags", &Marker::tags)
            .field("target", &Marker::target)
            .field("next", &Marker::next);
    }
    // Segment, shade and prop markers give no weight and keep this default; only the posts set
    // one.
    float weight = 1;
    std::string label;
    engine::Vec3 offset;
    std::vector<std::string> tags;
    engine::Ref<engine::GameObject> target;
    engine::Ref<Marker> next;
};

// A lamp's buddy is a component reference, yet the scene writes it as the path of the object that
// holds the other Lamp.
class Lamp : public engine::Component {
public:
    static constexpr std::string_view class_name = "Lamp";
    static void describe(engine::ClassBuilder<Lamp>& c) {
        c.field("intensity", &Lamp::intensity)
            .field("color", &Lamp::color)
            .field("range", &Lamp::range)
            .field("flicker", &Lamp::flicker)
            .field("buddy", &Lamp::buddy);
    }
    float intensity = 1;
    engine::Color color;
    float range = 10;
    std::vector<float> flicker;
    engine::Ref<Lamp> buddy;
};

// The defaults matter here: the camera's Spin gives only a speed, so its axis and local flag come
// from these initialisers, while the props override both.
class Spin : public engine::Component {
public:
    static constexpr std::string_view class_name = "Spin";
    static void describe(engine::ClassBuilder<Spin>& c) {
        c.field("axis", &Spin::axis).field("speed", &Spin::speed).field("local", &Spin::local);
    }
    engine::Vec3 axis = engine::Vec3::up();
    float speed = 0;
    bool local = true;
};

constexpr int segments = 10;
constexpr int posts_per_segment = 24;
constexpr int lamps = 49;  // a prefab of three objects each
constexpr int props = 33;  // three objects each
// The camera, then each root with its children.
constexpr std::size_t scene_objects =
    1 + (1 + segments * (1 + posts_per_segment)) + (1 + lamps * 3) + (1 + props * 3);
// 1 camera + 251 environment (1 + 10 * 25) + 148 lights (1 + 49 * 3) + 100 props (1 + 33 * 3) =
// 500. Fixture::check compares builds with this sum, so a change to the generators below must be
// made in the formula as well.
static_assert(scene_objects == 500);

Value vec3(float x, float y, float z) { return Arr{x, y, z}; }

// Builds both the object names and the paths that refer to them, so the two stay in step.
std::string n(const char* prefix, int i) { return prefix + std::to_string(i); }

// Three objects: the lamp with its children Bulb and Shade. Shade points back at the root through
// the id "self", which gives the prefab a reference of its own to resolve at each placement.
Value lamp_prefab() {
    return Obj{{"objects", Arr{Obj{
        {"name", "Lamp"}, {"id", "self"},
        {"components", Arr{Obj{{"type", "Lamp"}, {"intensity", 1.0f}, {"color", "#FFE0B0"}, {"range", 12},
                               {"flicker", Arr{1.0f, 0.9f, 1.1f, 0.95f}}, {"buddy", ""}}}},
        {"children", Arr{
            Obj{{"name", "Bulb"}, {"position", vec3(0, 2.5f, 0)},
                {"components", Arr{Obj{{"type", "Spin"}, {"axis", vec3(0, 1, 0)}, {"speed", 45}}}}},
            Obj{{"name", "Shade"}, {"position", vec3(0, 2.6f, 0)}, {"scale", vec3(1.2f, 0.4f, 1.2f)},
                {"components", Arr{Obj{{"type", "Marker"}, {"label", "shade"}, {"target", "#self"}}}}}}}}}}};
}

Value post(int s, int p) {
    const bool last = p + 1 == posts_per_segment;
    // Chains the posts through the whole track: Post_23 of Segment_0 leads to
    // Environment/Segment_1/Post_0, and the last post of Segment_9 has no next. Most of these
    // paths name objects that come later in the text.
    const std::string next = last ? (s + 1 < segments ? "Environment/" + n("Segment_", s + 1) + "/Post_0" : "")
                                  : "Environment/" + n("Segment_", s) + "/" + n("Post_", p + 1);
    // The label stays unique while a segment has at most 100 posts: segment 3, post 5 is "post
    // 305".
    Obj marker{{"type", "Marker"}, {"weight", 0.5f + 0.01f * float(p)}, {"label", n("post ", s * 100 + p)},
               {"offset", vec3(0.1f * float(p), 0, -0.2f)}, {"tags", Arr{"track", "post", n("lane", p % 3)}},
               {"target", "#camera"}};
    if (!next.empty()) marker.emplace_back("next", next);
    Arr components{marker};
    // Every third post gets a second component, 8 of the 24 in a segment, so the component lists
    // differ in length.
    if (p % 3 == 0)
        components.push_back(Obj{{"type", "Spin"}, {"axis", vec3(0, 0, 1)}, {"speed", float(p) * 1.5f}});
    // Posts alternate between the two sides, with z from 0 to 46 in a segment; segments are placed
    // 50 apart, so the spacing leaves room for the next one.
    return Obj{{"name", n("Post_", p)}, {"tag", "Checkpoint"}, {"layer", 2},
               {"position", vec3(p % 2 ? -6.0f : 6.0f, 0, 2.0f * float(p))},
               {"rotation", vec3(0, 15.0f * float(p), 0)}, {"components", components}};
}

// The segments' targets form a ring by id: seg0 points to seg1 and seg9 back to seg0, so there are
// references both forwards and backwards.
Value environment() {
    Arr list;
    for (int s = 0; s < segments; ++s) {
        Arr posts;
        for (int p = 0; p < posts_per_segment; ++p) posts.push_back(post(s, p));
        list.push_back(Obj{{"name", n("Segment_", s)}, {"id", n("seg", s)},
                           {"position", vec3(0, 0, 50.0f * float(s))},
                           {"components", Arr{Obj{{"type", "Marker"}, {"label", "segment"},
                                                  {"target", n("#seg", (s + 1) % segments)}}}},
                           {"children", posts}});
    }
    return Obj{{"name", "Environment"}, {"children", list}};
}

Value lights() {
    Arr list;
    for (int i = 0; i < lamps; ++i) {
        // Lamp_3 gets intensity 1.3, buddy Lights/Lamp_2 and a Bulb speed of 33. Lamp_0 has no
        // lamp before it and leaves buddy out.
        Obj lamp{{"intensity", 1.0f + 0.1f * float(i)}};
        if (i > 0) lamp.emplace_back("buddy", "Lights/" + n("Lamp_", i - 1));
        // The prefab path must match the file that Content writes. The overrides are grouped by
        // object within the prefab, then by component and field: here the root's Lamp and the
        // Bulb's Spin.
        list.push_back(Obj{{"prefab", "prefabs/Lamp.json"}, {"name", n("Lamp_", i)},
                           {"position", vec3(float(i % 2 ? -8 : 8), 0, 10.0f * float(i))},
                           {"rotation", vec3(0, 7.0f * float(i), 0)},
                           {"overrides", Obj{{"", Obj{{"Lamp", lamp}}},
                                             {"Bulb", Obj{{"Spin", Obj{{"speed", 30 + i}}}}}}}});
    }
    return Obj{{"name", "Lights"}, {"children", list}};
}

Value props_root() {
    Arr list;
    for (int k = 0; k < props; ++k) {
        const std::string name = n("Prop_", k);
        // Props 0, 5, 10 and so on to 30 are inactive, 7 of the 33. Each Top refers to its sibling
        // Base by full path, so some references lead to objects under an inactive parent.
        list.push_back(Obj{
            {"name", name}, {"active", k % 5 != 0}, {"position", vec3(float(k), 0.5f, -3.0f * float(k))},
            {"scale", vec3(1, 1.0f + 0.05f * float(k), 1)},
            {"components", Arr{Obj{{"type", "Spin"}, {"axis", vec3(0, 1, 0)}, {"speed", 10.0f + float(k)},
                                   {"local", false}}}},
            {"children", Arr{Obj{{"name", "Base"}},
                             Obj{{"name", "Top"}, {"position", vec3(0, 1, 0)},
                                 {"components", Arr{Obj{{"type", "Marker"}, {"label", name + " top"},
                                                        {"target", "Props/" + name + "/Base"}}}}}}}});
    }
    return Obj{{"name", "Props"}, {"children", list}};
}

// The four roots are the count SceneBuildAndAdopt expects in the world. The camera's id is the
// target of all 240 posts.
std::string scene_text() {
    const Value camera = Obj{{"name", "Camera"}, {"id", "camera"}, {"position", vec3(0, 5, -10)},
                             {"rotation", vec3(15, 0, 0)},
                             {"components", Arr{Obj{{"type", "Spin"}, {"speed", 0}}}}};
    return engine::to_json(Obj{{"objects", Arr{camera, environment(), lights(), props_root()}}}, 2);
}

// A content folder holding the prefab, removed afterwards.
class Content {
public:
    Content() {
        std::string pattern = (std::filesystem::temp_directory_path() / "scene-bench-XXXXXX").string();
        // On failure root_ stays empty and nothing is mounted; the destructor then has nothing to
        // remove.
        if (!mkdtemp(pattern.data())) return;
        root_ = pattern;
        std::filesystem::create_directories(root_ / "prefabs");
        // Written and closed before the folder is mounted.
        std::ofstream(root_ / "prefabs" / "Lamp.json") << engine::to_json(lamp_prefab(), 2);
        mounts_.mount_back(std::make_shared<engine::FolderSource>(root_));
    }
    ~Content() {
        // The error code form of remove_all reports a failed removal without throwing out of the
        // destructor.
        std::error_code ignored;
        if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
    }
    // A copy would share the folder, and the first of the two to be destroyed would delete it
    // under the other.
    Content(const Content&) = delete;
    Content& operator=(const Content&) = delete;

    const engine::ContentMounts& mounts() const { return mounts_; }

private:
    std::filesystem::path root_;
    engine::ContentMounts mounts_;
};

// What the benchmarks share. Content comes first and so is destroyed last: the prefab's folder
// outlives the world, and a loader created after the fixture is gone before either.
struct Fixture {
    Content content;
    engine::World world;
    engine::ClassRegistry registry;
    std::string text = scene_text();

    // These are the three class names the generated scene and prefab use as component types.
    Fixture() { registry.add<Marker>().add<Lamp>().add<Spin>(); }

    // False (with the benchmark skipped) when the build failed or built the wrong number.
    bool check(benchmark::State& state, const std::optional<engine::SceneBuild>& built,
               const std::string& error) const {
        if (!built) {
            state.SkipWithError(error.c_str());
            return false;
        }
        // Guards the timing: a build that dropped or doubled objects would otherwise pass as a
        // faster or slower one.
        if (built->objects.size() != scene_objects) {
            state.SkipWithError("the scene built a wrong number of objects");
            return false;
        }
        return true;
    }
};

void SceneParse(benchmark::State& state) {
    Fixture f;
    std::string error;
    for (auto _ : state) {
        // The tree is freed at the end of each pass, so the time covers destroying it as well as
        // parsing.
        auto doc = engine::parse_json(f.text, error);
        if (!doc) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(doc);
    }
    state.counters["bytes"] = double(f.text.size());
}
BENCHMARK(SceneParse)->Unit(benchmark::kMillisecond);

// The prefab is already cached, as for every load after a process's first.
void SceneBuild(benchmark::State& state) {
    Fixture f;
    std::string error;
    const auto doc = engine::parse_json(f.text, error);
    if (!doc) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::SceneLoader loader(f.world, f.registry, f.content.mounts());
    // This untimed build fills the loader's prefab cache and shows that the scene builds before
    // the timing starts.
    if (!f.check(state, loader.build(*doc, "scenes/bench.json", error), error)) return;
    for (auto _ : state) {
        auto built = loader.build(*doc, "scenes/bench.json", error);
        state.PauseTiming();
        if (!f.check(state, built, error)) return;
        // Frees the objects while the clock is stopped; left to the end of the scope, their
        // destruction would be timed. They never join the world, so it does not grow between
        // passes.
        built.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(SceneBuild)->Unit(benchmark::kMillisecond);

// From text to built objects with a fresh loader: the prefab file is read and parsed too.
void SceneParseAndBuild(benchmark::State& state) {
    Fixture f;
    std::string error;
    for (auto _ : state) {
        engine::SceneLoader loader(f.world, f.registry, f.content.mounts());
        auto doc = engine::parse_json(f.text, error);
        // When parsing fails, the build is skipped and check reports the parser's message, since
        // both write to the same string.
        auto built = doc ? loader.build(*doc, "scenes/bench.json", error) : std::nullopt;
        state.PauseTiming();
        if (!f.check(state, built, error)) return;
        built.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(SceneParseAndBuild)->Unit(benchmark::kMillisecond);

// Building and then joining the world (creation and activation callbacks included).
void SceneBuildAndAdopt(benchmark::State& state) {
    Fixture f;
    std::string error;
    const auto doc = engine::parse_json(f.text, error);
    if (!doc) {
        state.SkipWithError(error.c_str());
        return;
    }
    // There is no build before the loop here, so the first pass also reads and parses the prefab;
    // later ones find it cached.
    engine::SceneLoader loader(f.world, f.registry, f.content.mounts());
    for (auto _ : state) {
        auto built = loader.build(*doc, "scenes/bench.json", error);
        if (!built) {
            state.SkipWithError(error.c_str());
            return;
        }
        // The world takes over the objects, while the list of roots tells it which of them are at
        // the top.
        f.world.adopt(std::move(built->objects), built->roots);
        state.PauseTiming();
        // Four holds only because the pass before cleared its scene; without destroy_scene_objects
        // the second pass would find eight.
        if (f.world.roots().size() != 4) {
            state.SkipWithError("the scene's roots did not join the world");
            return;
        }
        // Done with the clock stopped, so the teardown stays out of the figure.
        f.world.destroy_scene_objects();
        state.ResumeTiming();
    }
}
BENCHMARK(SceneBuildAndAdopt)->Unit(benchmark::kMillisecond);

}  // namespace
