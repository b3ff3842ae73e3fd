// Shaping with libraqm: Arabic joins and runs right to left, English left to right, and a
// missing font file is reported with its path and package.

#include "engine/text/glyph_raster.h"
#include "engine/text/text_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace engine {
namespace {

const std::string noto = "/usr/share/fonts/truetype/noto/";

class Shaping : public testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(noto + "NotoSans-Bold.ttf") || !std::filesystem::exists(noto + "NotoSansArabic-Bold.ttf"))
            GTEST_SKIP() << "fonts-noto-core is not installed";
        std::string error;
        latin = fonts.open("sans", error);
        arabic = fonts.open("arabic", error);
        ASSERT_TRUE(latin && arabic) << error;
    }
    ShapedLine shape(const Font& font, std::string_view text) {
        std::string error;
        auto line = shape_line(font, 48, text, error);
        EXPECT_TRUE(line) << error;
        return line ? *line : ShapedLine{};
    }
    FontLibrary fonts{{{"sans", noto + "NotoSans-Bold.ttf", "fonts-noto-core", "arabic"},
                       {"arabic", noto + "NotoSansArabic-Bold.ttf", "fonts-noto-core", "sans"}}};
    const Font* latin = nullptr;
    const Font* arabic = nullptr;
};

// The glyph of the character at a byte offset.
const PlacedGlyph& glyph_of(const ShapedLine& line, std::size_t cluster) {
    return *std::find_if(line.glyphs.begin(), line.glyphs.end(), [&](const PlacedGlyph& g) { return g.cluster == cluster; });
}

TEST_F(Shaping, ArabicLettersTakeTheirJoinedFormsAndRunRightToLeft) {
    // "مبكر" (early): meem, beh, kaf, reh — two bytes each.
    const ShapedLine word = shape(*arabic, "مبكر");
    ASSERT_EQ(word.glyphs.size(), 4u);
    EXPECT_TRUE(word.right_to_left);
    for (std::size_t i = 0; i < 4; ++i) {
        const ShapedLine alone = shape(*arabic, std::string("مبكر").substr(i * 2, 2));
        ASSERT_EQ(alone.glyphs.size(), 1u);
        EXPECT_NE(glyph_of(word, i * 2).glyph, alone.glyphs[0].glyph) << "letter " << i << " kept its isolated form";
    }
    // Visual order: the first letter is drawn at the right, each next one further left.
    for (std::size_t i = 1; i < 4; ++i) EXPECT_LT(glyph_of(word, i * 2).x, glyph_of(word, (i - 1) * 2).x) << i;
    EXPECT_GT(word.width, 0);
}

TEST_F(Shaping, EnglishRunsLeftToRightWithGrowingPens) {
    const ShapedLine line = shape(*latin, "GO!");
    ASSERT_EQ(line.glyphs.size(), 3u);
    EXPECT_FALSE(line.right_to_left);
    EXPECT_EQ(line.glyphs[0].cluster, 0u);
    EXPECT_LT(line.glyphs[0].x, line.glyphs[1].x);
    EXPECT_LT(line.glyphs[1].x, line.glyphs[2].x);
    // Advances come in pixels at the asked size: a capital is a good part of 48 px wide.
    EXPECT_GT(line.width, 48);
    EXPECT_LT(line.width, 48 * 3);
    EXPECT_NEAR(line.ascent + line.descent, 48 * 1.36f, 48 * 0.4f);
}

TEST_F(Shaping, CharactersTheFontLacksComeFromItsFallback) {
    const ShapedLine mixed = shape(*latin, "1st مثالي");
    ASSERT_FALSE(mixed.glyphs.empty());
    EXPECT_EQ(glyph_of(mixed, 0).font, latin);
    EXPECT_EQ(glyph_of(mixed, 4).font, arabic);
    EXPECT_FALSE(mixed.right_to_left);
    // Every glyph renders (no empty boxes for the Arabic letters).
    for (const PlacedGlyph& g : mixed.glyphs) {
        if (g.cluster == 3) continue;  // the space
        EXPECT_GT(render_glyph(*g.font, g.glyph, 48).width, 0) << "cluster " << g.cluster;
    }
}

TEST(Fonts, AMissingFontFileNamesThePathAndThePackage) {
    FontLibrary fonts{{{"gone", "/nonexistent/NoSuchFont-Bold.ttf", "fonts-noto-core", ""},
                       {"leans", noto + "NotoSans-Bold.ttf", "fonts-noto-core", "gone"}}};
    std::string error;
    EXPECT_EQ(fonts.open("gone", error), nullptr);
    EXPECT_NE(error.find("/nonexistent/NoSuchFont-Bold.ttf"), std::string::npos) << error;
    EXPECT_NE(error.find("fonts-noto-core"), std::string::npos) << error;
    error.clear();
    EXPECT_EQ(fonts.open("leans", error), nullptr) << "a font whose fallback is missing";
    EXPECT_NE(error.find("/nonexistent/NoSuchFont-Bold.ttf"), std::string::npos) << error;
    error.clear();
    EXPECT_EQ(fonts.open("unheard", error), nullptr);
    EXPECT_NE(error.find("unheard"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
