#pragma once

// One row of a bad-input table: a reader, a reply and the failure text it must give.

#include "base/json.h"
#include "support/failure_of_call.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace cloud_model_test {

struct BadInput {
    const char* name;
    std::function<void(const client::Json&)> read;
    const char* json;
    const char* error;  // the whole failure text
};

class RefusesBadInput : public testing::TestWithParam<BadInput> {
protected:
    void check() const
    {
        const auto& c = GetParam();
        const client::Json input = client::Json::parse(c.json);
        const auto failure = support::failureOfCall<client::JsonError>([&] { c.read(input); });
        ASSERT_TRUE(failure);
        EXPECT_STREQ(failure->what(), c.error);
    }
};

inline void PrintTo(const BadInput& row, std::ostream* os) { *os << row.name; }

inline std::string rowName(const testing::TestParamInfo<BadInput>& info) { return info.param.name; }

}  // namespace cloud_model_test
