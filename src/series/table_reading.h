// trigbench-series: reading tables of runs for --summary.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "csv.h"
#include "run_table.h"

namespace trigbench::series {

// One record of a table as it was read.
struct RecordRead {
  const std::string& file;  // as the command line names it
  std::uint64_t line;       // the line it starts on, from 1; 0 if unknown
  const CsvRow& header;     // the header it is read by
  const CsvRow& record;
};

struct TablesRead {
  std::vector<MachineSummary> machines;  // in the order each first appears
  std::string first_date;  // the earliest and latest date_utc; empty for none
  std::string last_date;
  std::uint64_t records = 0;     // the records of runs counted
  std::uint64_t skipped = 0;     // records that no run could be read from
  std::uint64_t duplicates = 0;  // runs read again, counted once
};

// The runs of the tables `files` ("-": standard input, once at most), by
// machine, each table read as a stream, record by record. A record that
// cannot be read as a run (torn, malformed, before any header, a line of a
// log) is skipped with a warning on standard error naming its file and
// line; a run read again (the same machine, date_utc, run and report,
// from one table or several) is counted once, with a note. Calls `each_record`,
// where given, for every record of a run counted. Nothing, with `error`
// set, for a file that cannot be read (a read that fails too, rather than
// taken for its end), is neither a file nor a pipe (a folder, a device;
// standard input as well, where it may also be a socket), or holds no
// header naming a table's columns.
std::optional<TablesRead> read_tables(
    const std::vector<std::string>& files,
    const std::function<void(const RecordRead&)>& each_record,
    std::string& error);

// An output file that is also one of the tables `inputs` (the same file,
// by any name): false, with `error` set, as writing it would destroy them.
bool is_apart_from_inputs(const std::string& output,
                          const std::vector<std::string>& inputs,
                          std::string& error);

// The 64-bit hashes of the keys of the runs read: 8 bytes a slot, the
// slots kept at most three-quarters full.
class RunKeys {
 public:
  // False where `key` was there already.
  bool insert(std::uint64_t key);

 private:
  std::vector<std::uint64_t> slots_;
  std::size_t count_ = 0;
};

// read_tables' reading, one stream at a time, its warnings and note to
// `messages`.
class TablesReader {
 public:
  TablesReader(std::function<void(const RecordRead&)> each_record,
               std::ostream& messages);

  // The runs of the table `in`, named `file`. False, with `error` set, for
  // one that holds no header naming a table's columns.
  bool read(std::istream& in, const std::string& file, std::string& error);

  // All that was read, after the note on the runs read again.
  TablesRead finish();

 private:
  void count(const std::string& file, std::uint64_t line, const CsvRow& header,
             const CsvRow& record, std::uint64_t rate);

  std::function<void(const RecordRead&)> each_record_;
  std::ostream& messages_;
  TablesRead read_;
  std::unordered_map<std::string, std::size_t> machine_rows_;
  RunKeys keys_;
};

}  // namespace trigbench::series
