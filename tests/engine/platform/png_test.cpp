/*
 * Checks PNG files by writing a small generated picture, reading it back and comparing the bytes,
 * then checks that failed reads and writes name the file in their error text. Pixel enlargement is
 * tested in memory alone, without a file. The pictures come from gradient(), which gives four
 * bytes per pixel with the top row first.
 */
#include "engine/platform/png.h"

#include "tests/engine/platform/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <vector>

namespace engine {
namespace {

using platform_test::TempDir;

// Every pixel different, with some transparency, so rows, channels and alpha all show.
Pixels gradient(int width, int height) {
    Pixels p{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.rgba.insert(p.rgba.end(), {std::uint8_t(x * 40), std::uint8_t(y * 60), std::uint8_t(x + y),
                                         std::uint8_t(255 - x * 10)});
    return p;
}

TEST(Png, WritesAndReadsBackTheSamePixels) {
    TempDir dir;
    const Pixels picture = gradient(5, 3);
    std::string error;
    ASSERT_TRUE(write_png(dir / "a.png", picture, error)) << error;
    auto back = read_png(dir / "a.png", error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width, 5);
    EXPECT_EQ(back->height, 3);
    EXPECT_EQ(back->rgba, picture.rgba);
}

TEST(Png, FailuresNameTheFile) {
    TempDir dir;
    std::string error;
    // write_png does not make the parent folder; it fails and leaves the path in the error.
    EXPECT_FALSE(write_png(dir / "missing" / "a.png", gradient(2, 2), error));
    EXPECT_NE(error.find("missing/a.png"), std::string::npos) << error;

    // A 2 by 2 picture needs 2 * 2 * 4 = 16 bytes and this one has 15. The mismatch must be caught
    // before a file appears on disk.
    Pixels short_of_bytes = gradient(2, 2);
    short_of_bytes.rgba.pop_back();
    error.clear();
    EXPECT_FALSE(write_png(dir / "b.png", short_of_bytes, error));
    EXPECT_NE(error.find("b.png"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir / "b.png"));

    std::ofstream(dir / "not.png") << "this is text";
    error.clear();
    EXPECT_FALSE(read_png(dir / "not.png", error));
    EXPECT_NE(error.find("not.png"), std::string::npos) << error;
}

TEST(Upscale, RepeatsEachPixelAcrossAndDown) {
    const Pixels picture = gradient(2, 2);
    const Pixels big = upscale(picture, 3);
    ASSERT_EQ(big.width, 6);
    ASSERT_EQ(big.height, 6);
    ASSERT_EQ(big.rgba.size(), 6u * 6u * 4u);
    // Whole-number division maps each enlarged pixel to its source: (5, 2) comes from (5 / 3, 2 /
    // 3) = (1, 0).
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_TRUE(std::equal(big.at(x, y), big.at(x, y) + 4, picture.at(x / 3, y / 3))) << x << ", " << y;
    EXPECT_EQ(upscale(picture, 1).rgba, picture.rgba);
    // A factor of 1 is a plain copy; 0 would leave no picture and throws instead.
    EXPECT_THROW(upscale(picture, 0), std::invalid_argument);
}

}  // namespace
}  // namespace engine
