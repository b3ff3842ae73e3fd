// Screenshot files written on the worker: complete once finish() returns or the writer is
// gone, failures reported by finish() naming the file.

#include "engine/platform/picture_writer.h"
#include "engine/platform/png.h"

#include "tests/engine/platform/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace engine {
namespace {

using platform_test::TempDir;

// Large enough that encoding takes a while; every row different.
std::shared_ptr<const Pixels> stripes(int width, int height) {
    auto p = std::make_shared<Pixels>(Pixels{width, height, {}});
    p->rgba.reserve(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p->rgba.insert(p->rgba.end(), {std::uint8_t(y), std::uint8_t(x * 7), std::uint8_t(x ^ y), 255});
    // Handed out as shared and const: the writer's thread and the test can read the same picture
    // at once, and one picture can be queued under several names.
    return p;
}

// The ASSERT leaves this helper only, so a file that cannot be read does not keep the caller from
// checking the next one.
void expect_same(const std::filesystem::path& file, const Pixels& want) {
    std::string error;
    const auto got = read_png(file, error);
    ASSERT_TRUE(got) << error;
    EXPECT_EQ(got->width, want.width);
    EXPECT_EQ(got->height, want.height);
    EXPECT_TRUE(got->rgba == want.rgba) << file << " differs from the picture queued";
}

TEST(PictureWriter, FinishWaitsForEveryQueuedFileInFull) {
    TempDir dir;
    const auto big = stripes(1024, 768), small = stripes(3, 2);
    PictureWriter writer;
    writer.write(dir / "shots" / "Screenshot1.png", big);  // the folder is made
    writer.write(dir / "Screenshot2.png", small);
    writer.write(dir / "Screenshot3.png", big);  // one picture, two files
    // Must come before the files are read: until finish() returns, the worker may still be
    // encoding them.
    EXPECT_TRUE(writer.finish().empty());
    expect_same(dir / "shots" / "Screenshot1.png", *big);
    expect_same(dir / "Screenshot2.png", *small);
    expect_same(dir / "Screenshot3.png", *big);
}

TEST(PictureWriter, DestructionWritesWhatIsStillQueued) {
    TempDir dir;
    const auto big = stripes(1024, 768);
    {
        // The inner scope ends the writer before the files are read. finish() is not called, so
        // the destructor alone has to see the three files through.
        PictureWriter writer;
        for (const char* name : {"a.png", "b.png", "c.png"}) writer.write(dir / name, big);
    }
    for (const char* name : {"a.png", "b.png", "c.png"}) expect_same(dir / name, *big);
}

TEST(PictureWriter, FinishReportsEachFailureOnceNamingTheFile) {
    TempDir dir;
    // A regular file where the first picture needs a folder, so making that folder has to fail.
    std::ofstream(dir / "plain") << "a file, not a folder";
    PictureWriter writer;
    writer.write(dir / "plain" / "Screenshot1.png", stripes(4, 4));
    writer.write(dir / "empty.png", std::make_shared<const Pixels>());
    writer.write(dir / "fine.png", stripes(4, 4));
    const auto failures = writer.finish();
    // Failures come in the order queued, and neither stops the picture queued behind them:
    // fine.png is still written.
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(failures[0].find("Screenshot1.png"), std::string::npos) << failures[0];
    EXPECT_NE(failures[1].find("empty.png"), std::string::npos) << failures[1];
    EXPECT_TRUE(std::filesystem::exists(dir / "fine.png"));
    // The first finish() handed the failures over, so a second one with nothing new queued has
    // none left to report.
    EXPECT_TRUE(writer.finish().empty());
}

}  // namespace
}  // namespace engine
