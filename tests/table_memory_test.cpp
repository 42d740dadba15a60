// trigbench-series' tables read in bounded memory: every operator new of
// this program counted, and the heap's peak while a table is read held to
// what its distinct runs need, whatever else the table holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <sstream>
#include <string>

#include "csv.h"
#include "run_table.h"
#include "table_reading.h"

namespace {

// The tests run on one thread.
std::size_t heap_in_use = 0;
std::size_t heap_peak = 0;
constexpr std::size_t kBlockHeader = alignof(std::max_align_t);

void* allocate(std::size_t size) {
  auto* block = static_cast<unsigned char*>(std::malloc(size + kBlockHeader));
  if (block == nullptr) return nullptr;
  *reinterpret_cast<std::size_t*>(block) = size;
  heap_in_use += size;
  heap_peak = std::max(heap_peak, heap_in_use);
  return block + kBlockHeader;
}

void release(void* memory) {
  if (memory == nullptr) return;
  auto* block = static_cast<unsigned char*>(memory) - kBlockHeader;
  heap_in_use -= *reinterpret_cast<std::size_t*>(block);
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* memory = allocate(size)) return memory;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* memory = allocate(size)) return memory;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}
void operator delete(void* memory) noexcept { release(memory); }
void operator delete(void* memory, std::size_t) noexcept { release(memory); }
void operator delete[](void* memory) noexcept { release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { release(memory); }

namespace trigbench::series {
namespace {

// A record of this version's table, about 330 bytes, of run `number`.
std::string run_record(int number) {
  CsvRow record;
  for (const std::string& column : run_table_columns()) {
    if (column == "run") {
      record.push_back(std::to_string(number));
    } else if (column == "rate") {
      record.push_back(std::to_string(70000000 + number % 9973));
    } else if (column == "date_utc") {
      record.push_back("2026-12-16T04:00:00Z");
    } else {
      record.push_back(column + " of a run, as long as a real one");
    }
  }
  return csv_record(record);
}

// The heap's peak above what was in use before, while `text` is read.
std::size_t heap_used_reading(const std::string& text, TablesRead& read) {
  std::istringstream in(text);
  std::ostringstream messages;
  messages << std::string(4096, ' ');  // room for the warnings, made first
  messages.str("");
  std::string error;
  TablesReader reader(nullptr, messages);
  const std::size_t before = heap_in_use;
  heap_peak = heap_in_use;
  EXPECT_TRUE(reader.read(in, "t.csv", error)) << error;
  read = reader.finish();
  return heap_peak - before;
}

TEST(TableMemory, RecordsReadAgainOrSkippedTakeNoMemory) {
  // 5000 copies of a run, 5000 lines of a log, and two lines of 4 MiB, of
  // one field and of four million.
  std::string text = csv_record(run_table_columns());
  for (int i = 0; i < 5000; ++i)
    text += run_record(1) + "run 1 of 5: 70000000 oper/sec\n";
  text += std::string(std::size_t{4} << 20, 'x') + "\n";
  text += std::string(std::size_t{4} << 20, ',') + "\n";
  TablesRead read;
  const std::size_t used = heap_used_reading(text, read);
  EXPECT_EQ(read.records, 1u);
  EXPECT_EQ(read.duplicates, 4999u);
  EXPECT_EQ(read.skipped, 5002u);
  // The longest record's field, as its string grows, and little more.
  EXPECT_LT(used, 3 * kLongestRecord + (std::size_t{16} << 10))
      << "bytes for a table of " << text.size();
}

TEST(TableMemory, DistinctRunsTakeAFewBytesEach) {
  constexpr int kRuns = 20000;
  std::string text = csv_record(run_table_columns());
  for (int i = 0; i < kRuns; ++i) text += run_record(i);
  TablesRead read;
  const std::size_t used = heap_used_reading(text, read);
  EXPECT_EQ(read.records, std::uint64_t{kRuns});
  // 12 bytes of rate and seconds, 8 of key, each up to twice over as the
  // arrays grow: at most 48 a run, against some 330 of table.
  EXPECT_LT(used, std::size_t{48} * kRuns + (std::size_t{64} << 10))
      << "bytes for " << kRuns << " runs";
}

}  // namespace
}  // namespace trigbench::series
