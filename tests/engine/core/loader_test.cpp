/*
 * Writes scene and prefab texts into a content folder, builds them with SceneLoader and checks
 * either the finished objects or the error message. The fixture registers Light, whose fields
 * cover many kinds of value and whose methods log their calls, and Fitting, whose reference is
 * required. A successful build() is adopted into the world, where tests look objects up by path; a
 * failed one adds nothing. The world lasts for a whole test, so tests that build repeatedly clear
 * it where earlier objects would get in the way.
 */
#include "engine/core/custom_events.h"
#include "engine/core/world.h"
#include "engine/scene/scene_loader.h"
#include "tests/support/content_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

using engine::GameObject;
using engine::Ref;
using ::testing::HasSubstr;

namespace {

// Covers the kinds of field the loader reads: a number, a colour, lists, references to a component
// and to an object, and event bindings. The strings given in describe are the names that scene
// texts must use, for methods as well as fields.
class Light : public engine::Component {
public:
    static constexpr std::string_view class_name = "Light";
    static void describe(engine::ClassBuilder<Light>& c) {
        c.field("intensity", &Light::intensity)
            .field("color", &Light::color)
            .field("names", &Light::names)
            .field("buddy", &Light::buddy)
            .field("holder", &Light::holder)
            .field("friends", &Light::friends)
            .field("events", &Light::events)
            .method("Flash", &Light::Flash)
            .method("Add", &Light::Add)
            .method("Hold", &Light::Hold);
    }
    float intensity = 1;
    engine::Color color;
    std::vector<std::string> names;
    Ref<Light> buddy;
    Ref<GameObject> holder;
    std::vector<Ref<Light>> friends;
    engine::CustomEvents events;
    // Log of the method calls in the order they came, by which the tests see what a binding did.
    // It is not described, so a scene cannot set it.
    std::vector<std::string> calls;
    void Flash() { calls.push_back("flash"); }
    void Add(int n) { calls.push_back("add " + std::to_string(n)); }
    // A reference that reads null is logged as "hold nothing", so the method can be called without
    // an object.
    void Hold(Ref<GameObject> o) { calls.push_back("hold " + (o ? o->name() : std::string("nothing"))); }
};

// A component whose scene must wire its socket.
class Fitting : public engine::Component {
public:
    static constexpr std::string_view class_name = "Fitting";
    static void describe(engine::ClassBuilder<Fitting>& c) { c.field("socket", &Fitting::socket).required(); }
    Ref<GameObject> socket;
};

class LoaderTest : public ::testing::Test {
protected:
    LoaderTest() { registry.add<Light>().add<Fitting>(); }

    // Builds `objects` (the text of the list) as a scene; returns the error, or "" on success.
    std::string build(std::string_view objects) {
        // The list is wrapped on a single line behind a prefix of 13 characters, which counts
        // towards the columns in syntax errors. Changing this wrapper shifts the column numbers
        // the tests expect.
        dir.write("scenes/s.json", std::string("{\"objects\": [") + std::string(objects) + "]}");
        std::string error;
        auto result = loader.build_file("scenes/s.json", error);
        if (result) {
            roots = result->roots;
            // Until this call the built objects belong to the result. The move hands them over to
            // the world, and on failure there is no result to hand over.
            world.adopt(std::move(result->objects), result->roots);
        }
        return error;
    }

    test::ContentDir dir;
    engine::World world;
    engine::ClassRegistry registry;
    // Members are initialised in the order they are declared, so the loader has to stay below the
    // content folder, the world and the registry it is given.
    engine::SceneLoader loader{world, registry, dir.mounts()};
    std::vector<GameObject*> roots;
};

TEST_F(LoaderTest, BuildsObjectsFieldsTransformsAndReferences) {
    // A reference is written as a path from a root, such as Other/Bulb, or as # and an id, such as
    // #other. Both kinds point here at an object that comes later in the list, so they can be
    // resolved only once the objects exist.
    ASSERT_EQ(build(R"(
        {"name": "Lamp", "tag": "Player", "layer": 3, "position": [1, 2, 3], "rotation": [0, 0, -75],
         "components": [{"type": "Light", "intensity": 2.5, "color": "#FF000080", "names": ["a", "b"],
                         "buddy": "Other/Bulb", "holder": "#other",
                         "events": [{"target": "Lamp", "call": "Light.Flash"},
                                    {"target": "#other", "call": "Light.Add", "arg": 7}]}]},
        {"name": "Other", "id": "other", "active": false,
         "components": [{"type": "Light"}],
         "children": [{"name": "Bulb", "components": [{"type": "Light", "intensity": 0}]}]}
    )"), "");
    GameObject* lamp = world.find("Lamp");
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->tag(), "Player");
    EXPECT_EQ(lamp->layer(), 3);
    // The angle is read back as its positive equal: -75 + 360 = 285.
    EXPECT_NEAR(lamp->transform().local_euler_angles().z, 285, 1e-3);
    auto* light = lamp->get_component<Light>();
    EXPECT_FLOAT_EQ(light->intensity, 2.5f);
    // The last two digits of the colour are its alpha: hexadecimal 80 is 128 out of 255.
    EXPECT_NEAR(light->color.a, 128 / 255.0f, 1e-6);
    EXPECT_THAT(light->names, ::testing::ElementsAre("a", "b"));
    GameObject* other = world.find("Other");
    EXPECT_FALSE(other->active_in_hierarchy());
    // The text names an object, but the field wants a Light, so the loader picks that component on
    // the object it finds.
    EXPECT_EQ(light->buddy.get(), world.find("Other/Bulb")->get_component<Light>());
    EXPECT_EQ(light->holder.get(), other);
    light->events.invoke();
    EXPECT_THAT(light->calls, ::testing::ElementsAre("flash"));
    // Other is inactive, yet the binding still reaches its Light. The JSON number 7 arrives as the
    // method's int.
    EXPECT_THAT(other->get_component<Light>()->calls, ::testing::ElementsAre("add 7"));
    // The adopted tree's components joined the world, the inactive ones too.
    EXPECT_EQ(world.arrivals(), 3u);
}

TEST_F(LoaderTest, EveryErrorNamesTheFileTheObjectAndTheField) {
    struct Case {
        const char* objects;
        const char* message;
    };
    // A message reads from the outside in: the file, the object's path from its root (A/B for a
    // child), the field or key, then the reason. Positions count from 0, so in ["a", 2] the wrong
    // entry is item 1. A prefab that cannot be found is named itself, in place of the scene.
    const Case cases[] = {
        {R"({"name": "A", "components": [{"type": "Lamp"}]})",
         "scenes/s.json: A: components[0]: unknown component type 'Lamp'"},
        {R"({"name": "A", "components": [{"type": "Light", "brightness": 1}]})",
         "scenes/s.json: A: Light.brightness: unknown field"},
        {R"({"name": "A", "children": [{"name": "B", "components": [{"type": "Light", "intensity": "high"}]}]})",
         "scenes/s.json: A/B: Light.intensity: expected a number, found string \"high\""},
        {R"({"name": "A", "components": [{"type": "Light", "buddy": "Nowhere/Thing"}]})",
         "scenes/s.json: A: Light.buddy: dangling reference 'Nowhere/Thing'"},
        {R"({"name": "A", "components": [{"type": "Light", "buddy": "B"}]}, {"name": "B"})",
         "scenes/s.json: A: Light.buddy: 'B': the object has no Light"},
        {R"({"name": "A", "id": "x"}, {"name": "B", "id": "x"})",
         "scenes/s.json: B: id: duplicate id 'x' (also on A)"},
        {R"({"name": "A", "colour": "red"})", "scenes/s.json: A: unknown key 'colour'"},
        {R"({"name": "A", "components": [{"type": "Light", "events": [{"target": "A", "call": "Light.Dim"}]}]})",
         "scenes/s.json: A: Light.events: binding 0: Light has no method 'Dim'"},
        {R"({"name": "A", "components": [{"type": "Light", "events": [{"target": "#y", "call": "Light.Flash"}]}]})",
         "scenes/s.json: A: Light.events: dangling reference '#y'"},
        {R"({"name": "A", "components": [{"type": "Light", "names": ["a", 2]}]})",
         "scenes/s.json: A: Light.names: item 1: expected a string, found integer 2"},
        {R"({"name": "A", "position": [1, 2]})", "scenes/s.json: A: position: expected a list of 3 numbers"},
        {R"({"prefab": "prefabs/missing.json"})", "prefabs/missing.json: in no content mount (content folder "},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty world, so the check on the roots below speaks of this
        // build alone.
        world.destroy_scene_objects();
        EXPECT_THAT(build(c.objects), HasSubstr(c.message)) << c.objects;
        EXPECT_TRUE(world.roots().empty()) << "a failed load must build nothing: " << c.objects;
    }
}

// Hostile placements and numbers: each is one error naming the file, the object and the
// field, and no file outside the content folder is opened.
TEST_F(LoaderTest, HostileScenesAndPrefabsAreErrors) {
    // 1e999 is well-formed JSON but beyond the range of a double, so the parser itself refuses it
    // and can give only a line and a column. Column 44 is where the number starts.
    dir.write("prefabs/overflow.json", R"({"objects": [{"name": "P", "position": [0, 1e999, 0]}]})");
    // The root object, its list and the object inside already make three levels. The brackets
    // begin at column 33, so the 62nd of them opens level 65, the first past the limit of 64, at
    // column 32 + 62 = 94.
    dir.write("prefabs/deep.json", "{\"objects\": [{\"name\": \"P\", \"x\": " + std::string(25000, '[') +
                                       std::string(25000, ']') + "}]}");
    // The name alone is 5242880 bytes, so the file is over the limit of 4194304 before its syntax
    // matters.
    dir.write("prefabs/big.json", "{\"objects\": [{\"name\": \"" + std::string(5 * 1024 * 1024, 'x') + "\"}]}");
    std::filesystem::create_directories(dir.path() / "prefabs/folder.json");
    // Numbers can fail at two stages. 1e300 fits a double but not a float, whose largest value is
    // about 3.4e38, so the field's check reports it with object and field. 1e999 already fails in
    // the parser, which gives a position: the number is the 61st character of the object's text,
    // and the 13 characters that build() puts in front make it column 74.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"name": "A", "components": [{"type": "Light", "intensity": 1e300}]})",
         "scenes/s.json: A: Light.intensity: expected a number within a float's range, found number 1e+300"},
        {R"({"name": "A", "position": [0, 3.5e38, 0]})",
         "scenes/s.json: A: position: item 1: expected a number within a float's range"},
        {R"({"name": "A", "components": [{"type": "Light", "intensity": 1e999}]})",
         "scenes/s.json: line 1, column 74: number overflow parsing '1e999'"},
        {R"({"prefab": "/dev/zero"})", "scenes/s.json: '/dev/zero': an absolute path"},
        {R"({"prefab": "../../etc/hostname"})", "scenes/s.json: '../../etc/hostname': a content name is a path of plain names"},
        {R"({"prefab": "prefabs/../../x.json"})", "no '..'"},
        {R"({"prefab": "prefabs//overflow.json"})", "no '..', '.' or '//'"},
        {R"({"prefab": "./prefabs/overflow.json"})", "no '..', '.' or '//'"},
        {R"({"prefab": "prefabs\\overflow.json"})", "a backslash"},
        {R"({"prefab": "prefabs/folder.json"})", "prefabs/folder.json: " },
        {R"({"prefab": "prefabs/overflow.json"})", "prefabs/overflow.json: line 1, column 44: number overflow parsing '1e999'"},
        {R"({"prefab": "prefabs/deep.json"})", "prefabs/deep.json: line 1, column 94: lists and objects nest deeper than the limit of 64"},
        {R"({"prefab": "prefabs/big.json"})", "prefabs/big.json: larger than the limit of 4194304 bytes"},
    };
    for (const auto& [objects, message] : cases) {
        world.destroy_scene_objects();
        const std::string error = build(objects);
        EXPECT_THAT(error, HasSubstr(message)) << objects;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
        // A message that quoted its input in full, such as the name in big.json or the brackets in
        // deep.json, would break this bound.
        EXPECT_LT(error.size(), 300u) << error;
        EXPECT_TRUE(world.roots().empty()) << objects;
    }
    // The table checks only the file name for this case, and this adds the reason.
    EXPECT_THAT(build(R"({"prefab": "prefabs/folder.json"})"), HasSubstr("prefabs/folder.json: not a regular file"));
}

TEST(ContentNames, StayInsideTheContentFolder) {
    // Dots within a name are allowed, as in z..json. Only a part that is '.' or '..' as a whole is
    // refused.
    for (const char* name : {"prefabs/cars/car0.json", "scenes/1.json", "a", "x.y/z..json"})
        EXPECT_FALSE(engine::outside_content(name)) << name;
    // The empty name is refused as well, and so is "a/", whose last part is empty.
    for (const char* name : {"", "/etc/hostname", "..", "../x", "a/../b", "a/./b", "a//b", "a/", "a\\b"})
        EXPECT_TRUE(engine::outside_content(name)) << name;
    // The length is given because a string_view made from the pointer alone would end at the zero
    // byte and see just "a", which is a valid name.
    EXPECT_TRUE(engine::outside_content(std::string_view("a\0b", 3)));
}

TEST_F(LoaderTest, ARequiredReferenceLeftUnsetFailsTheLoad) {
    // The field is left out of the text altogether, and the load still fails: required means set,
    // not merely valid when present.
    EXPECT_THAT(build(R"({"name": "A", "children": [{"name": "B", "components": [{"type": "Fitting"}]}]})"),
                HasSubstr("scenes/s.json: A/B: Fitting.socket: required reference is not set"));
    EXPECT_TRUE(world.roots().empty());
    // An object may refer to itself, and that counts as set.
    EXPECT_EQ(build(R"({"name": "A", "components": [{"type": "Fitting", "socket": "A"}]})"), "");
}

TEST_F(LoaderTest, SyntaxErrorsGiveLineAndColumn) {
    // The comma before the closing brace is the error, and it stands on the second line. Lines
    // count from 1.
    dir.write("scenes/bad.json", "{\"objects\": [\n  {\"name\": \"A\",}\n]}");
    std::string error;
    // Calls the loader directly because build() puts its own wrapper around the text and writes to
    // another file.
    EXPECT_FALSE(loader.build_file("scenes/bad.json", error));
    EXPECT_THAT(error, HasSubstr("scenes/bad.json: line 2, column"));
}

TEST_F(LoaderTest, PrefabPlacementsOverrideFieldsAndKeepTheirOwnIdsAndPaths) {
    // The prefab refers to itself by the id "me". Two placements in one scene then carry the same
    // id, which must not count as a duplicate.
    dir.write("prefabs/lamp.json", R"({"objects": [
        {"name": "Lamp", "id": "me", "components": [{"type": "Light", "intensity": 1, "holder": "#me"}],
         "children": [{"name": "Bulb", "components": [{"type": "Light", "buddy": ""}]}]}]})");
    // Left takes the prefab as it is and Right overrides parts of it, so comparing the two shows
    // that an override stays within its own placement. Overrides are grouped by the object's path
    // inside the prefab, then by component; the object's own switch, "active", stands beside the
    // component names.
    ASSERT_EQ(build(R"(
        {"name": "Target"},
        {"prefab": "prefabs/lamp.json", "name": "Left"},
        {"prefab": "prefabs/lamp.json", "name": "Right", "position": [5, 0, 0],
         "overrides": {"": {"Light": {"intensity": 3, "buddy": "Left/Bulb"}},
                       "Bulb": {"active": false, "Light": {"holder": "Target"}}}}
    )"), "");
    GameObject* left = world.find("Left");
    GameObject* right = world.find("Right");
    ASSERT_TRUE(left && right);
    EXPECT_FLOAT_EQ(left->get_component<Light>()->intensity, 1);
    EXPECT_FLOAT_EQ(right->get_component<Light>()->intensity, 3);
    EXPECT_FLOAT_EQ(right->transform().position().x, 5);
    // Each instance's ids and paths are its own.
    EXPECT_EQ(left->get_component<Light>()->holder.get(), left);
    // The same "#me" leads to a different object in each placement, so ids are looked up within
    // the instance that holds them.
    EXPECT_EQ(right->get_component<Light>()->holder.get(), right);
    EXPECT_EQ(left->find_child("Bulb")->get_component<Light>()->buddy.get(), left->get_component<Light>());
    // Overrides are written in the scene and resolve there.
    EXPECT_EQ(right->get_component<Light>()->buddy.get(), left->find_child("Bulb")->get_component<Light>());
    GameObject* right_bulb = right->find_child("Bulb");
    EXPECT_FALSE(right_bulb->active_self());
    // Target exists only in the scene, so this override could not have been resolved inside the
    // prefab.
    EXPECT_EQ(right_bulb->get_component<Light>()->holder.get(), world.find("Target"));
}

TEST_F(LoaderTest, PrefabErrorsNameThePrefabFile) {
    // The wrong value is in the prefab's own text, so the message must name that file and its
    // object P, not the scene that placed it.
    dir.write("prefabs/broken.json", R"({"objects": [{"name": "P", "components": [{"type": "Light", "intensity": []}]}]})");
    EXPECT_THAT(build(R"({"prefab": "prefabs/broken.json"})"),
                HasSubstr("prefabs/broken.json: P: Light.intensity: expected a number"));
    // This prefab loads, so the mistakes in the two builds that follow lie in the overrides. Those
    // are written in the scene, and the message names the scene.
    dir.write("prefabs/ok.json", R"({"objects": [{"name": "P", "components": [{"type": "Light"}]}]})");
    EXPECT_THAT(build(R"({"prefab": "prefabs/ok.json", "overrides": {"Nope": {}}})"),
                HasSubstr("scenes/s.json: P: overrides: the prefab has no object at 'Nope'"));
    EXPECT_THAT(build(R"({"prefab": "prefabs/ok.json", "overrides": {"": {"Light": {"wattage": 3}}}})"),
                HasSubstr("scenes/s.json: P: Light.wattage: unknown field"));
    // A prefab that places itself would never finish expanding, so the loader stops at a depth
    // limit and reports it.
    dir.write("prefabs/self.json", R"({"objects": [{"prefab": "prefabs/self.json"}]})");
    EXPECT_THAT(build(R"({"prefab": "prefabs/self.json"})"), HasSubstr("nested too deeply"));
    // A placement has one name, one position and one set of overrides, so it needs a prefab with a
    // single root to apply them to.
    dir.write("prefabs/two.json", R"({"objects": [{"name": "A"}, {"name": "B"}]})");
    EXPECT_THAT(build(R"({"prefab": "prefabs/two.json"})"), HasSubstr("exactly one root object, found 2"));
}

TEST_F(LoaderTest, InstantiateBuildsALiveCopyUnderAParent) {
    dir.write("prefabs/lamp.json", R"({"objects": [{"name": "Lamp", "components": [{"type": "Light", "buddy": ""}]}]})");
    GameObject& parent = world.create("Parent");
    std::string error;
    // Instantiate puts the copy straight into the running world, with no adopt step. The two
    // copies have the same name and parent, so the test keeps the returned pointers, as a path
    // could not tell them apart.
    GameObject* a = loader.instantiate("prefabs/lamp.json", &parent, error);
    GameObject* b = loader.instantiate("prefabs/lamp.json", &parent, error);
    ASSERT_TRUE(a && b) << error;
    EXPECT_TRUE(a->live() && a->active_in_hierarchy());
    EXPECT_EQ(a->parent(), &parent);
    EXPECT_EQ(parent.children().size(), 2u);
    // The second copy's reference leads to its own Light and not to the first copy's, although the
    // text and the names are identical.
    EXPECT_EQ(b->get_component<Light>()->buddy.get(), b->get_component<Light>());
}

}  // namespace

namespace {

// The list mixes targets, so its order can be followed in B's log, while A's Flash lands in a log
// of its own.
TEST_F(LoaderTest, CustomEventsCallInListOrderAndSkipTargetsThatAreGone) {
    ASSERT_EQ(build(R"(
        {"name": "A", "components": [{"type": "Light", "events": [
            {"target": "B", "call": "Light.Add", "arg": 1},
            {"target": "A", "call": "Light.Flash"},
            {"target": "B", "call": "Light.Add", "arg": 2},
            {"target": "C", "call": "Light.Add", "arg": 3}]}]},
        {"name": "B", "components": [{"type": "Light"}]},
        {"name": "C", "components": [{"type": "Light"}]}
    )"), "");
    auto* a = world.find("A")->get_component<Light>();
    auto* b = world.find("B")->get_component<Light>();
    std::vector<std::string>* order = &b->calls;
    // A listener added from code runs after the bindings from the scene. It writes into B's log,
    // so that one list shows both and their order.
    a->events.add([order] { order->push_back("code"); });
    a->calls.clear();
    a->events.invoke();
    EXPECT_THAT(b->calls, ::testing::ElementsAre("add 1", "add 2", "code"));
    EXPECT_THAT(a->calls, ::testing::ElementsAre("flash"));
    world.destroy(*world.find("C"));
    // Destruction waits for the end of a frame, so without this step C would still be there and
    // its binding would run.
    world.step(0.02f);
    b->calls.clear();
    a->events.invoke();  // C's binding is skipped, not a crash
    EXPECT_THAT(b->calls, ::testing::ElementsAre("add 1", "add 2", "code"));
    // Answers by class and method name whether the list has such a binding. Nothing in it calls
    // Dim.
    EXPECT_TRUE(a->events.calls("Light", "Add"));
    EXPECT_FALSE(a->events.calls("Light", "Dim"));
}

// A placement may replace a prefab's binding list with a longer or a shorter one: only the
// placement's list binds, whatever the prefab's list had queued.
TEST_F(LoaderTest, APlacementReplacesAPrefabsBindingList) {
    // The prefab has two bindings with the arguments 1 and 2. One placement replaces them with
    // four and the other with one, so the list both grows and shrinks.
    dir.write("prefabs/switch.json", R"({"objects": [{"name": "Switch", "components": [{"type": "Light", "events": [
        {"target": "", "call": "Light.Add", "arg": 1}, {"target": "", "call": "Light.Add", "arg": 2}]}]}]})");
    ASSERT_EQ(build(R"(
        {"prefab": "prefabs/switch.json", "name": "Longer", "overrides": {"": {"Light": {"events": [
            {"target": "Other", "call": "Light.Add", "arg": 3}, {"target": "Other", "call": "Light.Flash"},
            {"target": "Longer", "call": "Light.Add", "arg": 4}, {"target": "Other", "call": "Light.Add", "arg": 5}]}}}},
        {"prefab": "prefabs/switch.json", "name": "Shorter", "overrides": {"": {"Light": {"events": [
            {"target": "Other", "call": "Light.Add", "arg": 6}]}}}},
        {"name": "Other", "components": [{"type": "Light"}]}
    )"), "");
    auto* longer = world.find("Longer")->get_component<Light>();
    auto* other = world.find("Other")->get_component<Light>();
    longer->events.invoke();
    // Both lists call into Other's log, so the order of these two invocations decides that "add 6"
    // comes last.
    world.find("Shorter")->get_component<Light>()->events.invoke();
    // The arguments 3 to 6 come from the placements. A 1 or 2 here would mean that one of the
    // prefab's bindings had survived.
    EXPECT_THAT(other->calls, ::testing::ElementsAre("add 3", "flash", "add 5", "add 6"));
    EXPECT_THAT(longer->calls, ::testing::ElementsAre("add 4"));
}

// The same for a list of references: the prefab's queued references into the list it read must
// not write into the list's old storage once the placement's list replaces it.
TEST_F(LoaderTest, APlacementReplacesAPrefabsReferenceList) {
    // Two references in the prefab's list, so each instance has two places waiting to be filled
    // when references are resolved.
    dir.write("prefabs/lamp.json", R"({"objects": [{"name": "Lamp", "components": [{"type": "Light",
        "friends": ["", ""]}]}]})");
    // Four placements of the same prefab: a list longer than the prefab's, a shorter one, one that
    // holds null, and one without an override, where the prefab's own references must still
    // resolve.
    ASSERT_EQ(build(R"(
        {"prefab": "prefabs/lamp.json", "name": "Longer", "overrides": {"": {"Light": {
            "friends": ["Other", "Longer", "Other", "Other", "Longer"]}}}},
        {"prefab": "prefabs/lamp.json", "name": "Shorter", "overrides": {"": {"Light": {"friends": ["Other"]}}}},
        {"prefab": "prefabs/lamp.json", "name": "Nulled", "overrides": {"": {"Light": {"friends": [null]}}}},
        {"prefab": "prefabs/lamp.json", "name": "Kept"},
        {"name": "Other", "components": [{"type": "Light"}]}
    )"), "");
    // Turns the references into the names of the objects they sit on. A null reference is written
    // as "null", so it still shows in the list's length and order.
    auto names = [&](const char* object) {
        std::vector<std::string> out;
        for (const auto& f : world.find(object)->get_component<Light>()->friends)
            out.push_back(f ? f->game_object().name() : "null");
        return out;
    };
    EXPECT_THAT(names("Longer"), ::testing::ElementsAre("Other", "Longer", "Other", "Other", "Longer"));
    EXPECT_THAT(names("Shorter"), ::testing::ElementsAre("Other"));
    // A null in the list is an entry of its own: the list has one element that refers to nothing,
    // and it is not empty.
    EXPECT_THAT(names("Nulled"), ::testing::ElementsAre("null"));
    EXPECT_THAT(names("Kept"), ::testing::ElementsAre("Kept", "Kept"));
}

TEST_F(LoaderTest, ABindingArgumentMayBeAnObjectOfTheScene) {
    // Hold takes a reference to an object, so its argument is read as a path in the scene and not
    // as text. The method's parameter decides how the JSON value is understood.
    ASSERT_EQ(build(R"(
        {"name": "A", "components": [{"type": "Light", "events": [
            {"target": "A", "call": "Light.Hold", "arg": "B/Child"}]}]},
        {"name": "B", "children": [{"name": "Child"}]}
    )"), "");
    auto* a = world.find("A")->get_component<Light>();
    a->events.invoke();
    EXPECT_THAT(a->calls, ::testing::ElementsAre("hold Child"));
    // Removes the first scene, so its objects cannot be confused with those of the next build,
    // which also names one A.
    world.destroy_scene_objects();
    // The target A resolves and the argument does not, so the message says which method's argument
    // is dangling.
    EXPECT_THAT(build(R"({"name": "A", "components": [{"type": "Light", "events": [
                    {"target": "A", "call": "Light.Hold", "arg": "Nowhere"}]}]})"),
                HasSubstr("scenes/s.json: A: Light.events (argument of Hold): dangling reference 'Nowhere'"));
}

TEST_F(LoaderTest, BindingArgumentsAreCheckedAtLoad) {
    // A binding is checked against the method's parameter while the scene loads, before anything
    // invokes it. Add wants an integer and refuses a string.
    EXPECT_THAT(build(R"({"name": "A", "components": [{"type": "Light", "events": [
                    {"target": "A", "call": "Light.Add", "arg": "x"}]}]})"),
                HasSubstr("A: Light.events: 'A': Add argument: expected an integer, found string \"x\""));
    // An argument for a method without a parameter is an error and is not silently dropped.
    EXPECT_THAT(build(R"({"name": "A", "components": [{"type": "Light", "events": [
                    {"target": "A", "call": "Light.Flash", "arg": 1}]}]})"),
                HasSubstr("Flash takes no argument"));
    // The part before the dot must be a registered class. A does have a Light with a Flash method,
    // but the method's name alone is not enough to find it.
    EXPECT_THAT(build(R"({"name": "A", "components": [{"type": "Light", "events": [
                    {"target": "A", "call": "Lamp.Flash"}]}]})"),
                HasSubstr("binding 0: unknown class 'Lamp'"));
}

}  // namespace
