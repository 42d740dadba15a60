// trigbench-series: reading tables of runs for --summary, as streams: per
// machine it keeps each run's rate and timed seconds, and per run the hash
// of its key, never the records themselves.
#include "table_reading.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>
#include <utility>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "files.h"
#include "utf8_path.h"

namespace trigbench::series {
namespace {

namespace fs = std::filesystem;

// The records skipped in one table: the first few named, then a count.
constexpr std::uint64_t kSkipsNamed = 5;

struct Skips {
  const std::string& file;
  std::ostream& messages;
  std::uint64_t count = 0;

  void add(std::uint64_t line, const std::string& why) {
    if (++count <= kSkipsNamed) {
      messages << "trigbench-series: " << file << ':' << line << ": " << why
               << "; skipped\n";
    }
  }
  void finish() const {
    if (count > kSkipsNamed) {
      messages << "trigbench-series: " << file << ": " << count - kSkipsNamed
               << " more records skipped\n";
    }
  }
};

// FNV-1a over the run's key, each field ended by a zero byte, and
// splitmix64's finish, so that the low bits alone tell keys apart.
std::uint64_t key_hash(const std::string& machine, const std::string& date,
                       const std::string& run, const std::string& report) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const std::string* part : {&machine, &date, &run, &report}) {
    for (const char c : *part) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 1099511628211ULL;
    }
    hash *= 1099511628211ULL;
  }
  hash ^= hash >> 30;
  hash *= 0xbf58476d1ce4e5b9ULL;
  hash ^= hash >> 27;
  hash *= 0x94d049bb133111ebULL;
  hash ^= hash >> 31;
  return hash;
}

// What a path that is neither a file nor a pipe is, for the message.
std::string kind_of(fs::file_type type) {
  switch (type) {
    case fs::file_type::directory:
      return "a folder";
    case fs::file_type::character:
    case fs::file_type::block:
      return "a device";
    case fs::file_type::socket:
      return "a socket";
    default:
      return "neither a file nor a pipe";
  }
}

// The table `file` open for reading, a regular file or a pipe (FIFO).
bool open_table(const std::string& file, std::ifstream& in,
                std::string& error) {
  std::error_code code;
  const fs::file_status status = fs::status(utf8_path(file), code);
  if (code) {
    error = "cannot read " + file + ": " + code.message();
    return false;
  }
  if (status.type() != fs::file_type::regular &&
      status.type() != fs::file_type::fifo) {
    error = "cannot read " + file + ": it is " + kind_of(status.type()) +
            ", not a table's file or a pipe";
    return false;
  }
  errno = 0;
  in.open(utf8_path(file), std::ios::binary);
  if (!in) error = "cannot read " + file + ": " + reason(errno);
  return static_cast<bool>(in);
}

// Standard input, unless it is a folder or a device (a terminal, say), as
// a named file would be refused: a pipe, a file or a socket.
bool is_table_input(std::string& error) {
#ifndef _WIN32
  struct stat status {};
  if (fstat(0, &status) != 0) {
    error =
        "cannot read " + std::string(kStandardStream) + ": " + reason(errno);
    return false;
  }
  const auto type = status.st_mode & S_IFMT;
  if (type == S_IFDIR || type == S_IFCHR || type == S_IFBLK) {
    error = "cannot read " + std::string(kStandardStream) + ": it is " +
            kind_of(type == S_IFDIR ? fs::file_type::directory
                                    : fs::file_type::character) +
            ", not a table's file or a pipe";
    return false;
  }
#else
  (void)error;
#endif
  return true;
}

// The runs of the table `in`, named `file`. A read that fails (an input
// error) is an error, not the table's end: libstdc++'s file buffers throw
// it, and standard input, kept in step with C's, marks it on stdin.
bool read_table(TablesReader& reader, std::istream& in, const std::string& file,
                std::string& error) {
  const auto failed = [&](int error_number) {
    error = "cannot read " + file + ": " + reason(error_number);
    return false;
  };
  bool read = false;
  try {
    errno = 0;
    read = reader.read(in, file, error);
  } catch (const std::ios_base::failure& failure) {
    return failed(failure.code().value());
  }
  if (&in == &std::cin && std::ferror(stdin)) return failed(errno);
  return read;
}

}  // namespace

bool RunKeys::insert(std::uint64_t key) {
  if (key == 0) key = 1;  // 0 marks a free slot
  if (4 * (count_ + 1) > 3 * slots_.size()) {
    std::vector<std::uint64_t> old(std::max<std::size_t>(slots_.size(), 8) * 2);
    old.swap(slots_);
    count_ = 0;
    for (const std::uint64_t kept : old)
      if (kept != 0) insert(kept);
  }
  const std::size_t mask = slots_.size() - 1;
  for (auto i = static_cast<std::size_t>(key & mask);; i = (i + 1) & mask) {
    if (slots_[i] == key) return false;
    if (slots_[i] == 0) {
      slots_[i] = key;
      ++count_;
      return true;
    }
  }
}

TablesReader::TablesReader(std::function<void(const RecordRead&)> each_record,
                           std::ostream& messages)
    : each_record_(std::move(each_record)), messages_(messages) {}

bool TablesReader::read(std::istream& in, const std::string& file,
                        std::string& error) {
  CsvReader reader(in);
  Skips skips{file, messages_};
  CsvRow header;
  CsvRow record;
  std::string lacking;  // the columns the header lacks
  bool any_record = false;
  for (CsvReader::Read read;
       (read = reader.next(record)) != CsvReader::Read::kEnd;) {
    if (read == CsvReader::Read::kMalformed) {
      any_record = true;
      skips.add(reader.problem_line(), reader.problem());
      continue;
    }
    if (is_blank(record)) continue;
    any_record = true;
    std::string why;
    if (is_header(record)) {
      header = record;
      lacking = columns_lacking(header);
    } else if (header.empty()) {
      skips.add(reader.line(), "no header before it names its columns");
    } else if (!lacking.empty()) {
      skips.add(reader.line(), "its header lacks the columns " + lacking);
    } else if (const auto rate = rate_of(header, record, why)) {
      count(file, reader.line(), header, record, *rate);
    } else {
      skips.add(reader.line(), why);
    }
  }
  skips.finish();
  read_.skipped += skips.count;
  if (!header.empty()) return true;
  error = file + ": not a table of trigbench-series (" +
          (any_record ? "no record of it is a header naming the columns"
                      : "it is empty") +
          ")";
  return false;
}

void TablesReader::count(const std::string& file, std::uint64_t line,
                         const CsvRow& header, const CsvRow& record,
                         std::uint64_t rate) {
  const std::string machine = machine_of(header, record);
  const std::string date = field(header, record, "date_utc");
  const std::string run = field(header, record, "run");
  // A record without its date or run number tells no run from another. The
  // report's file tells apart two series started in the same second.
  if (!date.empty() && !run.empty() &&
      !keys_.insert(
          key_hash(machine, date, run, field(header, record, "report")))) {
    ++read_.duplicates;
    return;
  }
  const auto [row, added] =
      machine_rows_.try_emplace(machine, read_.machines.size());
  if (added) {
    read_.machines.push_back({machine, {}, {}, {}});
    for (const std::string& column : machine_fact_columns())
      read_.machines.back().facts.push_back(field(header, record, column));
  }
  MachineSummary& summary = read_.machines[row->second];
  summary.rates.push_back(rate);
  const auto seconds = whole_number(field(header, record, "timed_seconds"));
  summary.timed_seconds.push_back(seconds && *seconds <= 999999999
                                      ? static_cast<std::uint32_t>(*seconds)
                                      : 0);
  ++read_.records;
  if (!date.empty() && (read_.first_date.empty() || date < read_.first_date))
    read_.first_date = date;
  if (date > read_.last_date) read_.last_date = date;
  if (each_record_) each_record_({file, line, header, record});
}

TablesRead TablesReader::finish() {
  if (read_.duplicates > 0) {
    messages_ << "trigbench-series: note: " << read_.duplicates
              << (read_.duplicates == 1 ? " run" : " runs")
              << " read more than once (the same machine, date_utc, run and"
                 " report) counted once\n";
  }
  return std::move(read_);
}

std::optional<TablesRead> read_tables(
    const std::vector<std::string>& files,
    const std::function<void(const RecordRead&)>& each_record,
    std::string& error) {
  if (std::count(files.begin(), files.end(), kStandardStream) > 1) {
    error = "standard input (-) can be read only once";
    return std::nullopt;
  }
  TablesReader reader(each_record, std::cerr);
  for (const std::string& file : files) {
    if (file == kStandardStream) {
      if (!is_table_input(error) || !read_table(reader, std::cin, file, error))
        return std::nullopt;
      continue;
    }
    // A larger buffer than the stream's own: fewer reads of a large table.
    std::vector<char> buffer(1 << 16);
    std::ifstream in;
    in.rdbuf()->pubsetbuf(buffer.data(),
                          static_cast<std::streamsize>(buffer.size()));
    if (!open_table(file, in, error) || !read_table(reader, in, file, error))
      return std::nullopt;
  }
  return reader.finish();
}

bool is_apart_from_inputs(const std::string& output,
                          const std::vector<std::string>& inputs,
                          std::string& error) {
  for (const std::string& input : inputs) {
    // Standard input by its name on Linux; elsewhere it cannot be told.
    const std::string path = input == kStandardStream ? "/dev/stdin" : input;
    std::error_code code;
    if (!fs::equivalent(utf8_path(output), utf8_path(path), code)) continue;
    error = "will not write " + output + ": it is the table " + input +
            ", which --summary reads";
    return false;
  }
  return true;
}

}  // namespace trigbench::series
