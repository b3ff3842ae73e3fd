#include "engine/core/bounded_read.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

struct Case {
    const char* name;
    std::size_t bytes;     // what the stream holds
    std::size_t expected;  // what the caller believes it holds
    std::size_t limit;
    bool fits;
};

class BoundedReadTest : public ::testing::TestWithParam<Case> {};

// The whole stream comes back whatever size the caller expected; past the limit the read
// stops one byte over and says so.
TEST_P(BoundedReadTest, ReadsTheWholeStreamUpToTheLimit) {
    const Case c = GetParam();
    std::string text(c.bytes, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = char('a' + i % 26);
    std::istringstream in(text);
    std::string out = "left over";
    EXPECT_EQ(engine::read_at_most(in, c.limit, out, c.expected), c.fits);
    if (c.fits)
        EXPECT_EQ(out, text);
    else
        EXPECT_EQ(out, text.substr(0, c.limit + 1));
}

INSTANTIATE_TEST_SUITE_P(Sizes, BoundedReadTest,
                         ::testing::Values(Case{"empty", 0, 0, 100, true}, Case{"as_expected", 50, 50, 100, true},
                                           Case{"at_the_limit", 100, 100, 100, true},
                                           Case{"one_past", 101, 101, 100, false},
                                           Case{"grew_after_the_size", 90000, 10, 1 << 20, true},
                                           Case{"shrank_after_the_size", 10, 5000, 100, true},
                                           Case{"grew_past_the_limit", 300000, 10, 200000, false},
                                           Case{"no_size_given", 5000, 0, 1 << 20, true}),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

}  // namespace
