// A run whose memory runs out once the sample buffer is held: the very case
// the allocation retries are for. Nothing after the buffer may need the heap,
// so the whole report still comes out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "run_sequence.h"
#include "scripted_clock.h"

namespace {
// While set, every request to the global operator new fails.
bool heap_refused = false;
int refused_requests = 0;

double* allocate_then_refuse_the_heap(std::size_t count) {
  double* values = system_allocator().allocate(count);
  heap_refused = true;
  return values;
}

void release(double* values) { system_allocator().release(values); }

// A stream buffer over a fixed array, which itself never allocates.
class FixedOutput : public std::streambuf {
 public:
  FixedOutput() { setp(text_, text_ + sizeof text_); }
  std::string_view written() const {
    return {pbase(), static_cast<std::size_t>(pptr() - pbase())};
  }

 private:
  char text_[4096];
};
}  // namespace

void* operator new(std::size_t size) {
  if (heap_refused) {
    ++refused_requests;
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

TEST(LowMemoryTest, NothingAfterTheSampleBufferNeedsTheHeap) {
  FixedOutput out_text, err_text;
  std::ostream out(&out_text), err(&err_text);
  BenchmarkState state;
  PseudoRandom generator = startup_generator();
  ScriptedClock clock{{0, 2000, 2000, 62000}};

  int status = -1;
  try {
    status = run_benchmark(out, err, state, generator, clock,
                           {allocate_then_refuse_the_heap, release});
  } catch (const std::bad_alloc&) {
    heap_refused = false;
    FAIL() << "the run needed the heap after the sample buffer";
  }
  heap_refused = false;

  EXPECT_EQ(status, 0);
  EXPECT_EQ(refused_requests, 0);
  EXPECT_EQ(err_text.written(), "");
  EXPECT_EQ(std::string(out_text.written()),
            "\n"
            "trigbench: trigonometric benchmark, last updated 20 Oct 2003\n"
            " This program is designed for quick benchmark estimation of "
            "computer power in scientific calculations.\n"
            "\n"
            "Generated 40000 random numbers\n"
            "Minor testing ...\n"
            "Number of operations to perform: 300000\n"
            "Testing 60 or more seconds ...\n"
            "\n"
            "__op/sec________processor_&_freq_______________OS__options_\n"
            "  202702,       Pentium 100 MHz,            Win95,   Win32\n"
            "  402985,       Pentium 180 MHz,            Win95,   Win32\n"
            "  684000,       MPC8260 200 MHz, MontaVista Linux,  no FPU\n"
            "  731506,       Pentium 166 MHz,          FreeBSD\n"
            "  961904,       Celeron 400 MHz,            Win95,   Win32\n"
            " 1390090,           PII 400 MHz,            Win95,   Win32\n"
            " 1641509, UltraSPARC 10 440 MHz,  Sun Solaris 2.7\n"
            " 1753246,       Celeron 400 MHz,         RH Linux\n"
            " 3249350,     Dual PIII 750 MHz,         RH Linux\n"
            " 3871875, AMD AthlonXP 1300 MHz,          Win2000,   Win32\n"
            " 4267741,      Celeron 1700 MHz,          Win2000,   Win32\n"
            " 6060869, AMD AthlonXP 1300 MHz,     RH Linux 7.3\n"
            " 6816393, AMD AthlonXP 1300 MHz,     RH Linux 7.3,     -O3\n"
            "\n"
            "10000 trigonometric oper/sec on this computer\n"
            " *** Run this program several times to get an objective value! "
            "***\n");
}
