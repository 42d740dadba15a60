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

template <typename T>
bool contains(const std::vector<T>& values, const T& value) {
  return std::find(values.begin(), values.end(), value) != values.end();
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

// A cgroup hierarchy mounted in this mount namespace, from a line of
// /proc/self/mountinfo: the hierarchy's folder seen at `point`, and its
// `type` ("cgroup", v1, or "cgroup2") and options (a v1 hierarchy's
// controllers among them).
struct CgroupMount {
  std::string root;
  std::string point;
  std::string type;
  std::vector<std::string> options;
};

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  std::string part;
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

std::vector<CgroupMount> cgroup_mounts(const std::string& root) {
  std::vector<CgroupMount> mounts;
  std::ifstream in(root + "/proc/self/mountinfo");
  std::string line;
  while (std::getline(in, line)) {
    // ID PARENT MAJOR:MINOR ROOT POINT OPTIONS [OPTIONAL...] - TYPE SOURCE
    // SUPER_OPTIONS
    const std::vector<std::string> fields = split(line, ' ');
    const auto dash = std::find(fields.begin(), fields.end(), "-");
    if (fields.size() < 5 || fields.end() - dash < 4) continue;
    if (dash[1] == "cgroup" || dash[1] == "cgroup2")
      mounts.push_back({fields[3], fields[4], dash[1], split(dash[3], ',')});
  }
  return mounts;
}

// The folders of this process's cgroup in a hierarchy and of its ancestors
// as far as a mount shows them, the cgroup's own first. The hierarchy is
// v2's (`type` "cgroup2", line "0::PATH" of /proc/self/cgroup) or the v1
// one of `controller` ("ID:CONTROLLER,...:PATH"). Nothing where no mount
// shows the cgroup.
using CgroupFolders = std::vector<std::string>;
std::optional<CgroupFolders> cgroup_folders(
    const std::string& root, const std::vector<CgroupMount>& mounts,
    const std::string& type, const std::string& controller) {
  std::ifstream in(root + "/proc/self/cgroup");
  std::string line;
  std::string group;
  while (std::getline(in, line)) {
    const std::vector<std::string> fields = split(line, ':');
    if (fields.size() < 3) continue;
    const std::vector<std::string> controllers = split(fields[1], ',');
    if (controller.empty() ? fields[0] == "0" && fields[1].empty()
                           : contains(controllers, controller)) {
      group = trimmed(line.substr(fields[0].size() + fields[1].size() + 2));
    }
  }
  if (group.empty() || group.front() != '/') return std::nullopt;
  for (const CgroupMount& mount : mounts) {
    if (mount.type != type ||
        !(controller.empty() || contains(mount.options, controller))) {
      continue;
    }
    // The mount shows the hierarchy from its folder `root` down: in a
    // container without a cgroup namespace, the container's own cgroup.
    const std::string top = mount.root == "/" ? "" : mount.root;
    if (group != top && group.rfind(top + "/", 0) != 0) continue;
    CgroupFolders folders;
    for (std::string path = group.substr(top.size());;) {
      folders.push_back(root + mount.point + path);
      if (path.empty() || path == "/") break;
      path.erase(path.rfind('/'));
    }
    return folders;
  }
  return std::nullopt;
}
// A cgroup's own CPU limit in cpu.max's words; v1's quota is -1 where the
// cgroup has none, where v2 writes "max".
std::string own_cpu_limit(const std::string& folder, bool v1) {
  if (!v1) return first_line(folder + "/cpu.max");
  return first_line(folder + "/cpu.cfs_quota_us") + ' ' +
         first_line(folder + "/cpu.cfs_period_us");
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
  const std::vector<CgroupMount> mounts = cgroup_mounts(root);
  // The cpu controller is in one hierarchy: a v1 one where the process's
  // cgroup line names it (a host in hybrid mode has v2 beside it, without
  // it), else v2's.
  std::optional<CgroupFolders> folders =
      cgroup_folders(root, mounts, "cgroup", "cpu");
  const bool v1 = static_cast<bool>(folders);
  if (!v1) folders = cgroup_folders(root, mounts, "cgroup2", "");
  if (!folders ||
      !std::ifstream(folders->back() +
                     (v1 ? "/cpu.cfs_period_us" : "/cgroup.controllers"))) {
    return limit;
  }
  limit.text = "none";
  for (const std::string& folder : *folders) {
    const std::string text = own_cpu_limit(folder, v1);
    const auto cores = cpu_limit_cores(text);
    if (cores && (!limit.cores || *cores < *limit.cores)) {
      limit.cores = cores;
      limit.text = text;
    }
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
