// trigbench-series: runs trigbench several times, each run pinned to one
// core, keeps each report with the facts that make it comparable, and
// prints the minimum, median and maximum of the rates; or summarises
// tables of such runs. This file only reads the command line and chooses.
#include <iostream>
#include <new>
#include <string>

#include "files.h"
#include "options.h"
#include "platform.h"
#include "series.h"
#include "summary.h"
#include "version.h"

namespace trigbench::series {
namespace {

int run_program(int argc, char** argv) {
  // Whether SIGPIPE was ignored at the start is known before the runs'
  // signals are settled; then the interrupts are held before anything else,
  // so that one that comes while the command line is read stops a series
  // too, even as a container's first process.
  ignore_broken_pipes();
  hold_interrupts();
  std::string error;
  use_utf8_console();
  const auto options = parse_options(utf8_arguments(argc, argv), error);
  if (!options || options->action != Options::Action::kSeries)
    release_interrupts();
  if (!options) {
    std::cerr << "trigbench-series: " << error
              << "\nTry 'trigbench-series --help' for how to use it.\n";
    return kExitUsage;
  }
  switch (options->action) {
    case Options::Action::kHelp:
      std::cout << usage_text();
      return flushed_stdout() ? 0 : kExitFailure;
    case Options::Action::kVersion:
      std::cout << "trigbench-series " TRIGBENCH_VERSION
                   " (" TRIGBENCH_DOWNLOAD_KIND ")\n";
      return flushed_stdout() ? 0 : kExitFailure;
    case Options::Action::kSummary:
      return print_summary(*options);
    case Options::Action::kSeries:
      break;
  }
  return run_series(*options, argc > 0 ? argv[0] : nullptr);
}

}  // namespace
}  // namespace trigbench::series

int main(int argc, char** argv) {
  // Whatever goes wrong ends in a message and exit status 1, not an abort.
  try {
    return trigbench::series::run_program(argc, argv);
  } catch (const std::bad_alloc&) {
    std::cerr << "trigbench-series: out of memory\n";
  } catch (const std::exception& failure) {
    std::cerr << "trigbench-series: " << failure.what() << '\n';
  }
  return 1;
}
