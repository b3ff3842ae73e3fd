#include "engine/core/value.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

TEST(ValueTest, JsonKeepsKeyOrderAndTellsIntegersFromNumbers) {
    std::string error;
    auto v = engine::parse_json(R"({"b": 1, "a": 1.5, "c": [true, null, "x"]})", error);
    ASSERT_TRUE(v) << error;
    EXPECT_TRUE(v->find("b")->is_int());
    EXPECT_FALSE(v->find("a")->is_int());
    EXPECT_EQ(engine::to_json(*v), R"({"b":1,"a":1.5,"c":[true,null,"x"]})");
    v->set("a", "changed");
    v->set("d", 4);
    EXPECT_EQ(engine::to_json(*v), R"({"b":1,"a":"changed","c":[true,null,"x"],"d":4})");
}

TEST(ValueTest, ParseErrorsSayWhere) {
    std::string error;
    EXPECT_FALSE(engine::parse_json("{\n  \"a\": [1, 2,\n}", error));
    EXPECT_THAT(error, ::testing::StartsWith("line 3, column 1:"));
}

}  // namespace
