#pragma once

// The benches' one argument of their own: "--short" runs small sizes, so the test run
// keeps every bench building and running. The rest goes to Google Benchmark.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace bench {

// Initialises Google Benchmark; true when "--short" was given.
inline bool initializeBenchmark(int argc, char** argv)
{
    bool isShort = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--short") == 0)
            isShort = true;
        else
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    return isShort;
}

}  // namespace bench
