// Runs with memory short, through the program's real allocation: the sample
// buffer's requests, their sizes in bytes and their retries, and a heap that
// refuses everything once the buffer is held. Nothing after the buffer may
// need the heap, so the whole report still comes out. A program of its own,
// since it replaces the global allocation functions.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "benchmark_state.h"
#include "expected_report.h"
#include "run_sequence.h"
#include "scripted_platform.h"

namespace {
// The script of the allocation functions below. Array requests are where
// the sample buffer comes from: the first `array_failures_left` of them
// fail, and once one succeeds every later request for memory is refused.
int array_failures_left = 0;
bool heap_refused = false;
int refused_requests = 0;
// The sizes of the array requests, in bytes; kept without the heap.
std::size_t array_requests[64];
std::size_t array_request_count = 0;

void* allocate(std::size_t size) {
  if (heap_refused) {
    ++refused_requests;
    return nullptr;
  }
  return std::malloc(size ? size : 1);
}

void* allocate_array(std::size_t size) {
  if (array_request_count < std::size(array_requests)) {
    array_requests[array_request_count++] = size;
  }
  if (array_failures_left > 0) {
    --array_failures_left;
    return nullptr;
  }
  void* memory = allocate(size);
  heap_refused = true;
  return memory;
}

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
  if (void* memory = allocate(size)) return memory;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* memory = allocate_array(size)) return memory;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate_array(size);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}

TEST(LowMemoryTest, NothingAfterTheSampleBufferNeedsTheHeap) {
  using namespace trigbench;
  FixedOutput out_text, err_text;
  std::ostream out(&out_text), err(&err_text);
  // The program's own allocation, with the sample buffer's first two
  // requests failing; the clock gives one 2000 ms sweep of 9500 passes,
  // then 30 times that in 60 whole seconds.
  const Platform platform = scripted_clock_platform({0, 2000, 2000, 62000});
  PseudoRandom generator = startup_generator();
  array_failures_left = 2;

  int status = -1;
  try {
    status = run_benchmark(out, err, platform, generator);
  } catch (const std::bad_alloc&) {
    heap_refused = false;
    FAIL() << "the run needed the heap after the sample buffer";
  }
  heap_refused = false;

  EXPECT_EQ(status, 0);
  EXPECT_EQ(refused_requests, 0);
  // 8 bytes per value: 40000, 39000 and 38000 values.
  EXPECT_EQ(std::vector<std::size_t>(array_requests,
                                     array_requests + array_request_count),
            (std::vector<std::size_t>{320000, 312000, 304000}));
  EXPECT_EQ(err_text.written(), "");
  EXPECT_EQ(out_text.written(), whole_report(38000, 285000, 9500));
}
