#pragma once

// Turns any failure of a cloud call into one ThingsboardError; never fails itself.

#include "cloud/error/thingsboard_error.h"

#include <exception>
#include <source_location>

namespace cloud {

[[nodiscard]] ThingsboardError toThingsboardError(
    std::exception_ptr failure, std::source_location where = std::source_location::current());

}  // namespace cloud
