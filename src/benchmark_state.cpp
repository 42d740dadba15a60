// trigbench: the counters and time stamps that every phase of a run shares.
#include "benchmark_state.h"

namespace trigbench {

BenchmarkState benchmark_state;

}  // namespace trigbench
