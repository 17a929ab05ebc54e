#include "client/common/json.h"

#include <gtest/gtest.h>

namespace {
using client::Json;
using client::JsonError;
namespace json = client::json;

TEST(Json, Smoke)
{
    const Json j = Json::parse(R"({"a":1})");
    EXPECT_EQ(json::read<int>(j, "a"), 1);
}
}  // namespace
