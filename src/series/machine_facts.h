// trigbench-series: the facts about a machine that Linux keeps in files,
// each read under a root folder: "" for this machine's own /proc, /sys and
// /etc, or a copy of them elsewhere. A file that is missing or says nothing
// usable gives "unknown" or nothing, never a guess.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace trigbench::series {

// The processor of `core`, from its own entry in /proc/cpuinfo (the block
// that begins "processor : CORE"): its model name, with its CPU implementer
// and part where the kernel gives them (ARM, whose big and little cores
// differ in their part), and on an x86 hybrid its kind of core, from
// /sys/devices/cpu_core/cpus and /sys/devices/cpu_atom/cpus.
std::string processor_of_core(const std::string& root, int core);

// The core a series runs on when none is named: of `cores` (ascending, not
// empty), the highest-numbered of the fastest kind, by each core's
// cpu_capacity, else an x86 hybrid's performance cores, else each core's
// highest clock (cpufreq/cpuinfo_max_freq); the highest-numbered of all
// where nothing tells them apart.
int fastest_core(const std::string& root, const std::vector<int>& cores);

// PRETTY_NAME of /etc/os-release (or /usr/lib/os-release), or "unknown".
std::string operating_system(const std::string& root);

// The tightest CPU limit of this process's cgroup and its ancestors, as far
// as this mount namespace shows them: cgroup v1's cpu.cfs_quota_us and
// cpu.cfs_period_us where the cpu controller is a v1 hierarchy's, else
// cgroup v2's cpu.max, found through /proc/self/cgroup and
// /proc/self/mountinfo. `text` is "QUOTA PERIOD" in microseconds, as v2's
// cpu.max writes it, "none" where no limit applies, or "unknown" where no
// cgroup can be asked.
struct CpuLimit {
  std::string text = "unknown";
  std::optional<double> cores;  // QUOTA / PERIOD
};
CpuLimit cpu_limit(const std::string& root);

// A CPU limit as the table writes it, read back.
std::optional<double> cpu_limit_cores(const std::string& text);

// Whether this program runs in a container: Podman's /run/.containerenv,
// Docker's /.dockerenv, or Kubernetes' KUBERNETES_SERVICE_HOST (its value,
// or null where it is not set, is `kubernetes_service_host`).
bool in_container(const std::string& root, const char* kubernetes_service_host);

}  // namespace trigbench::series
