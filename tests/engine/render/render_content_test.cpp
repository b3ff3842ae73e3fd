// Render descriptions in scene files: read by the loader, bad ones named in the error.

#include "engine/render/decal.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_classes.h"
#include "engine/scene/scene_loader.h"

#include "engine/core/world.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Builds scenes from JSON text and checks either the component fields that result or the wording
// of the error. Text goes through parse_json and then SceneLoader::build, which finds component
// types in the registry, so the constructor adds the render classes before any test builds. The
// loader is made from the world, registry and mounts, and must stay declared after them.
class RenderContent : public testing::Test {
protected:
    RenderContent() { add_render_classes(registry); }
    // Returns nothing when either the parse or the build fails, with the reason in error. The path
    // is only the name given to the document.
    std::optional<SceneBuild> build(std::string_view json, std::string& error) {
        auto doc = parse_json(json, error);
        if (!doc) return std::nullopt;
        return loader.build(*doc, "scenes/Track.json", error);
    }
    World world;
    ClassRegistry registry;
    ContentMounts nothing_mounted;  // documents are built from text
    SceneLoader loader{world, registry, nothing_mounted};
};

TEST_F(RenderContent, AMeshDescriptionReadsIntoItsFields) {
    std::string error;
    auto built = build(R"({"objects": [{"name": "Car", "components": [
        {"type": "MeshRenderer", "shape": "wedge", "size": [1.5, 0.5, 1.2], "taper": [0.9, 0.4], "shear": -0.2,
         "color": "#2f6fd6", "pattern": "stripe", "color2": "#ffffff", "repeat": 3, "repeat_step": [0, 0, 25]},
        {"type": "Decal", "pattern": "tire_marks", "size": [1.6, 5], "on_ground": true}]}]})",
                       error);
    ASSERT_TRUE(built) << error;
    const auto* mesh = built->roots.front()->get_component<MeshRenderer>();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->shape, MeshShape::wedge);
    // The second number of the pair, so swapped elements would show.
    EXPECT_FLOAT_EQ(mesh->taper.y, 0.4f);
    EXPECT_EQ(mesh->pattern, SurfacePattern::stripe);
    EXPECT_EQ(mesh->repeat, 3);
    // Blue is the last byte of #2f6fd6: 0xd6 is 214, and 214 / 255 is about 0.839.
    EXPECT_FLOAT_EQ(mesh->color.b, 0xd6 / 255.0f);
    const auto* decal = built->roots.front()->get_component<Decal>();
    ASSERT_NE(decal, nullptr);
    EXPECT_EQ(decal->pattern, SurfacePattern::tire_marks);
    EXPECT_TRUE(decal->on_ground);
}

// One faulty component. The name becomes the test's suffix, so it must be unique and made of
// letters, digits or underscores.
struct BadField {
    const char* name;
    const char* component;
    const char* expected;  // in the error, after the file and object
};

// Takes only the parameter interface, because RenderContent already derives from testing::Test and
// TestWithParam would bring in a second one.
class BadDescriptions : public RenderContent, public testing::WithParamInterface<BadField> {};

TEST_P(BadDescriptions, FailToLoadNamingTheFileObjectAndField) {
    const std::string json = std::string(R"({"objects": [{"name": "Stand", "components": [)") + GetParam().component + "]}]}";
    std::string error;
    EXPECT_FALSE(build(json, error));
    // Malformed JSON would also make build return nothing; requiring the object's name shows that
    // the text was parsed and the failure came from that object.
    EXPECT_NE(error.find("scenes/Track.json: Stand: "), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
}

// Expected texts are matched as substrings. Those ending at the field name leave the rest of the
// message open, while the "expected one of" ones also fix which names are listed first, so
// reordering those names means changing them here.
INSTANTIATE_TEST_SUITE_P(
    Render, BadDescriptions,
    testing::Values(BadField{"UnknownShape", R"({"type": "MeshRenderer", "shape": "blob"})", "MeshRenderer.shape: expected one of box, cylinder"},
                    BadField{"SizeOfTwo", R"({"type": "MeshRenderer", "size": [1, 2]})", "MeshRenderer.size: "},
                    BadField{"MisspelledField", R"({"type": "MeshRenderer", "colour": "#ffffff"})", "MeshRenderer.colour: unknown field"},
                    BadField{"UnknownPattern", R"({"type": "MeshRenderer", "pattern": "zebra"})", "MeshRenderer.pattern: expected one of none, road"},
                    BadField{"UnknownBlend", R"({"type": "Decal", "blend": "multiply"})", "Decal.blend: expected one of alpha, additive"},
                    BadField{"ColourByName", R"({"type": "MeshRenderer", "color": "red"})", "MeshRenderer.color: "}),
    [](const testing::TestParamInfo<BadField>& bad) { return std::string(bad.param.name); });

}  // namespace
}  // namespace engine
