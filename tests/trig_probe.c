/* Test probe, preloaded into the real trigbench executable (LD_PRELOAD).
 *
 * - TRIGBENCH_PROBE_NS_PER_PASS=N: the monotonic clock reads N nanoseconds
 *   per cos call made so far, so a run's timing, and hence its whole report,
 *   is fixed however fast this machine is.
 * - TRIGBENCH_PROBE_TRACE=path: writes one 16-byte record per event, an
 *   int64 tag and an 8-byte payload, in the order the events happen:
 *     'c' cos called, payload the argument (double)
 *     's' sin called, payload the argument (double)
 *     'S' sincos called, payload the argument (double)
 *     'T' monotonic clock read, payload the size in bytes of standard output
 *         at that moment (int64; -1 when it is not a regular file)
 *
 * cos, sin and sincos forward to the C library's own functions. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static uint64_t cos_calls;
static int64_t ns_per_pass = -1; /* -1: not read yet; 0: real clock */
static int trace_fd = -2;        /* -2: not opened yet; -1: no trace */
static unsigned char trace_buffer[1 << 16];
static size_t trace_used;

static void flush_trace(void) {
  size_t done = 0;
  while (done < trace_used) {
    ssize_t written = write(trace_fd, trace_buffer + done, trace_used - done);
    if (written <= 0) break;
    done += (size_t)written;
  }
  trace_used = 0;
}

static void record(int64_t tag, const void* payload) {
  if (trace_fd == -2) {
    const char* path = getenv("TRIGBENCH_PROBE_TRACE");
    trace_fd = path ? open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
  }
  if (trace_fd < 0) return;
  if (trace_used + 16 > sizeof trace_buffer) flush_trace();
  memcpy(trace_buffer + trace_used, &tag, 8);
  memcpy(trace_buffer + trace_used + 8, payload, 8);
  trace_used += 16;
}

__attribute__((destructor)) static void finish_trace(void) {
  if (trace_fd >= 0) {
    flush_trace();
    close(trace_fd);
    trace_fd = -1;
  }
}

static void* next_definition(const char* name) {
  return dlsym(RTLD_NEXT, name);
}

double cos(double x) {
  static double (*real)(double);
  if (!real) real = (double (*)(double))next_definition("cos");
  record('c', &x);
  ++cos_calls;
  return real(x);
}

double sin(double x) {
  static double (*real)(double);
  if (!real) real = (double (*)(double))next_definition("sin");
  record('s', &x);
  return real(x);
}

void sincos(double x, double* s, double* c) {
  static void (*real)(double, double*, double*);
  if (!real) {
    real = (void (*)(double, double*, double*))next_definition("sincos");
  }
  record('S', &x);
  real(x, s, c);
}

int clock_gettime(clockid_t id, struct timespec* now) {
  static int (*real)(clockid_t, struct timespec*);
  if (!real) {
    real = (int (*)(clockid_t, struct timespec*))next_definition(
        "clock_gettime");
  }
  if (ns_per_pass < 0) {
    const char* setting = getenv("TRIGBENCH_PROBE_NS_PER_PASS");
    ns_per_pass = setting ? strtoll(setting, NULL, 10) : 0;
  }
  if (id != CLOCK_MONOTONIC || ns_per_pass <= 0) return real(id, now);

  const uint64_t ns = cos_calls * (uint64_t)ns_per_pass;
  now->tv_sec = (time_t)(ns / 1000000000u);
  now->tv_nsec = (long)(ns % 1000000000u);

  struct stat output;
  int64_t output_bytes = -1;
  if (fstat(1, &output) == 0 && S_ISREG(output.st_mode)) {
    output_bytes = (int64_t)output.st_size;
  }
  record('T', &output_bytes);
  return 0;
}
