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

#include "expected_report.h"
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
            std::string(kBanner) +
                "Generated 40000 random numbers\n"
                "Minor testing ...\n"
                "Number of operations to perform: 300000\n"
                "Testing 60 or more seconds ...\n" +
                kTable + "10000 trigonometric oper/sec on this computer\n" +
                kAdvice);
}
