#pragma once

// failureOf (await.h) for a plain call: the failure of type E that `call` throws. A
// call that returns, or throws anything else, is a test failure and gives nullopt:
//   const auto failure = failureOfCall<JsonError>([&] { (void)Target::fromJson(input); });
//   ASSERT_TRUE(failure);

#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <utility>

namespace support {

template <typename E, typename Call>
std::optional<E> failureOfCall(Call&& call)
{
    try {
        std::forward<Call>(call)();
    } catch (const E& e) {
        return e;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "expected a failure of the thrown type, got: " << e.what();
        return std::nullopt;
    } catch (...) {
        ADD_FAILURE() << "expected a failure of the thrown type, got an unknown exception";
        return std::nullopt;
    }
    ADD_FAILURE() << "expected a failure, the call returned";
    return std::nullopt;
}

}  // namespace support
