// trigbench-series: reading Linux's files about the machine.
#include "machine_facts.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace trigbench::series {
namespace {

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\"");
  const auto last = text.find_last_not_of(" \t\"");
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

using KeyValues = std::map<std::string, std::string>;

// The "key : value" lines of a file such as /proc/cpuinfo, in blocks
// separated by empty lines; the first of each key in a block.
std::vector<KeyValues> key_value_blocks(const std::string& path,
                                        char separator) {
  std::vector<KeyValues> blocks(1);
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (trimmed(line).empty()) {
      if (!blocks.back().empty()) blocks.emplace_back();
      continue;
    }
    const auto at = line.find(separator);
    if (at == std::string::npos) continue;
    blocks.back().emplace(trimmed(line.substr(0, at)),
                          trimmed(line.substr(at + 1)));
  }
  return blocks;
}

// The first line of a file, trimmed; empty where there is none.
std::string first_line(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return trimmed(line);
}

// The cores of a list such as /sys/devices/cpu_core/cpus: "0-7,16".
std::vector<int> core_list(const std::string& path) {
  std::vector<int> cores;
  std::istringstream ranges(first_line(path));
  std::string range;
  while (std::getline(ranges, range, ',')) {
    const auto dash = range.find('-');
    char* end = nullptr;
    const long first = std::strtol(range.c_str(), &end, 10);
    const long last = dash == std::string::npos
                          ? first
                          : std::strtol(range.c_str() + dash + 1, &end, 10);
    if (range.empty() || first < 0 || last < first || last - first > 65536)
      return {};
    for (long core = first; core <= last; ++core)
      cores.push_back(static_cast<int>(core));
  }
  return cores;
}

bool contains(const std::vector<int>& cores, int core) {
  return std::find(cores.begin(), cores.end(), core) != cores.end();
}

std::string found(const KeyValues& values, const char* key) {
  const auto at = values.find(key);
  return at == values.end() ? "" : at->second;
}

// A whole number of a /sys file, or nothing.
std::optional<long long> number_in(const std::string& path) {
  const std::string text = first_line(path);
  if (text.empty() ||
      text.find_first_not_of("0123456789") != std::string::npos ||
      text.size() > 18) {
    return std::nullopt;
  }
  return std::stoll(text);
}

}  // namespace

std::string processor_of_core(const std::string& root, int core) {
  const auto blocks = key_value_blocks(root + "/proc/cpuinfo", ':');
  // The core's own block; where the kernel writes none per core (s390x),
  // the first of each key in the file.
  KeyValues info;
  for (const KeyValues& block : blocks) {
    if (found(block, "processor") == std::to_string(core)) info = block;
  }
  if (info.empty()) {
    for (const KeyValues& block : blocks)
      info.insert(block.begin(), block.end());
  }
  std::string name;
  // x86 and 32-bit ARM, MIPS, POWER, RISC-V, in that order.
  for (const char* key : {"model name", "cpu model", "cpu", "uarch"}) {
    name = found(info, key);
    if (!name.empty()) break;
  }
  const std::string implementer = found(info, "CPU implementer");
  const std::string part = found(info, "CPU part");
  if (!implementer.empty() && !part.empty()) {
    name += (name.empty() ? "" : ", ") + std::string("CPU implementer ") +
            implementer + ", part " + part;
  }
  if (name.empty()) name = found(info, "vendor_id");
  if (name.empty()) return "unknown";
  if (contains(core_list(root + "/sys/devices/cpu_core/cpus"), core)) {
    name += ", performance core";
  } else if (contains(core_list(root + "/sys/devices/cpu_atom/cpus"), core)) {
    name += ", efficiency core";
  }
  return name;
}

int fastest_core(const std::string& root, const std::vector<int>& cores) {
  const std::string cpu = root + "/sys/devices/system/cpu/cpu";
  // Each core's speed by one measure, used only where it gives every core
  // one.
  const auto by = [&](auto speed_of) -> std::optional<int> {
    long long fastest = -1;
    int chosen = cores.back();
    for (const int core : cores) {
      const std::optional<long long> speed = speed_of(core);
      if (!speed) return std::nullopt;
      if (*speed >= fastest) {
        fastest = *speed;
        chosen = core;
      }
    }
    return chosen;
  };
  if (const auto core = by([&](int c) {
        return number_in(cpu + std::to_string(c) + "/cpu_capacity");
      })) {
    return *core;
  }
  const std::vector<int> performance =
      core_list(root + "/sys/devices/cpu_core/cpus");
  if (std::any_of(cores.begin(), cores.end(),
                  [&](int c) { return contains(performance, c); })) {
    return *by([&](int c) -> std::optional<long long> {
      return contains(performance, c) ? 1 : 0;
    });
  }
  if (const auto core = by([&](int c) {
        return number_in(cpu + std::to_string(c) + "/cpufreq/cpuinfo_max_freq");
      })) {
    return *core;
  }
  return cores.back();
}

std::string operating_system(const std::string& root) {
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    const auto blocks = key_value_blocks(root + path, '=');
    for (const KeyValues& block : blocks) {
      const std::string name = found(block, "PRETTY_NAME");
      if (!name.empty()) return name;
    }
  }
  return "unknown";
}

std::optional<double> cpu_limit_cores(const std::string& text) {
  std::istringstream words(text);
  long long quota = 0;
  long long period = 0;
  std::string rest;
  if (!(words >> quota >> period) || words >> rest || quota <= 0 ||
      period <= 0) {
    return std::nullopt;
  }
  return static_cast<double>(quota) / static_cast<double>(period);
}

CpuLimit cpu_limit(const std::string& root) {
  CpuLimit limit;
  std::ifstream in(root + "/proc/self/cgroup");
  std::string line;
  std::string group;
  while (std::getline(in, line)) {
    if (line.rfind("0::", 0) == 0) group = trimmed(line.substr(3));
  }
  const std::string base = root + "/sys/fs/cgroup";
  if (group.empty() || group.front() != '/' ||
      !std::ifstream(base + "/cgroup.controllers")) {
    return limit;
  }
  limit.text = "none";
  // From the run's own cgroup up to the root, which has no cpu.max but, in
  // a container's cgroup namespace, stands for the container's own.
  for (std::string path = group;;) {
    const std::string max = first_line(base + path + "/cpu.max");
    const auto cores = cpu_limit_cores(max);
    if (cores && (!limit.cores || *cores < *limit.cores)) {
      limit.cores = cores;
      limit.text = max;
    }
    if (path == "/") break;
    const auto slash = path.rfind('/');
    path = slash == 0 ? "/" : path.substr(0, slash);
  }
  return limit;
}

bool in_container(const std::string& root,
                  const char* kubernetes_service_host) {
  return static_cast<bool>(std::ifstream(root + "/run/.containerenv")) ||
         static_cast<bool>(std::ifstream(root + "/.dockerenv")) ||
         (kubernetes_service_host && *kubernetes_service_host);
}

}  // namespace trigbench::series
