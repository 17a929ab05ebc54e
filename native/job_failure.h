#pragma once

// A job's failure; its text goes to the App in the `failed` message.

#include <stdexcept>

namespace wydata {

class JobFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace wydata
