// trigbench: the counters and time stamps that every phase of a run shares.
#include "benchmark_state.h"

namespace trigbench {

// Defined apart from the loops that use it, with external linkage: code
// outside the loops' own file, such as the math library, could reach it.
BenchmarkState benchmark_state;

}  // namespace trigbench
