#pragma once

// JSON compared by its written text: 2 and 2.0 differ, and so does key order.
// nlohmann's == takes 2 and 2.0 for equal, which hides a reader that writes the
// wrong kind of number back.

#include "base/json.h"

#include <gtest/gtest.h>

inline testing::AssertionResult sameJson(const client::Json& got, const client::Json& expected)
{
    const std::string gotText = got.dump();
    const std::string expectedText = expected.dump();
    if (gotText == expectedText)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "got " << gotText << ", expected " << expectedText;
}
