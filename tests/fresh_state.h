// A fixture for tests of code that counts in benchmark_state: each test
// starts from the state a process starts with.
#pragma once

#include <gtest/gtest.h>

#include "benchmark_state.h"

namespace trigbench {

class FreshState : public ::testing::Test {
 protected:
  FreshState() { benchmark_state = BenchmarkState{}; }
};

}  // namespace trigbench
