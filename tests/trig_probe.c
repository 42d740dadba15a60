/* Test probe, preloaded into the real trigbench executable (LD_PRELOAD).
 *
 * - TRIGBENCH_PROBE_NS_PER_PASS=N: the monotonic clock reads N nanoseconds
 *   per cos call made so far, so a run's timing, and hence its whole report,
 *   is fixed however fast this machine is. Where only part of that takes
 *   hold, the run is stopped at once rather than left to run for many
 *   minutes: with exit status 70 after more than kMaxCosCalls cos calls (the
 *   clock read is not the one faked here), and with 71 after
 *   kMaxReadingsWithoutCos clock readings and no cos call (the cos calls are
 *   not the ones seen here, so the faked clock never moves).
 * - TRIGBENCH_PROBE_STATUS=path: the probe announces itself there, so that a
 *   test can tell at once whether it is in effect: "loaded" when it is
 *   loaded, then "clock" at the first monotonic clock reading it fakes, each
 *   on a line of its own.
 * - TRIGBENCH_PROBE_REFUSE_ARRAYS=N: the first N requests for an array
 *   through operator new[] (std::nothrow), the way the program asks for its
 *   sample buffer, fail: they return a null pointer.
 * - TRIGBENCH_PROBE_TRACE=path: writes one 24-byte record per event, three
 *   64-bit words in little-endian order whatever the processor's, in the
 *   order the events happen:
 *     tag     payload                          result
 *     'c'     the argument of cos (double)     what cos returned (double)
 *     's'     the argument of sin (double)     what sin returned (double)
 *     'S'     the argument of sincos (double)  the sine it returned (double)
 *     'T'     the size in bytes of standard    the reading, in nanoseconds
 *             output when the monotonic clock  (integer)
 *             was read (integer; -1 when it
 *             is not a regular file)
 *     'A'     the size in bytes of standard    the size of the array requested
 *             output when operator new[]       (integer)
 *             (std::nothrow) was called
 *             (integer; -1 as for 'T')
 *   TRIGBENCH_PROBE_EVENTS=tags, if set, limits the trace to those tags
 *   (for instance "T" for the clock readings alone).
 *
 * cos, sin, sincos and operator new[] forward to the libraries' own
 * functions. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

/* The longest faked run makes 1560000 passes and reads the clock 7 times
 * (a sanitizer's runtime may add a few readings at start-up). */
static const uint64_t kMaxCosCalls = 2000000;
static const uint64_t kMaxReadingsWithoutCos = 16;
static const int kTooManyCalls = 70;
static const int kNoCosCalls = 71;

static uint64_t cos_calls;
static uint64_t clock_readings;
static int64_t ns_per_pass = -1; /* -1: not read yet; 0: real clock */
static int trace_fd = -2;        /* -2: not opened yet; -1: no trace */
static unsigned char trace_buffer[24 * 4096];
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

static void put_word(uint64_t word) {
  for (int byte = 0; byte < 8; ++byte) {
    trace_buffer[trace_used++] = (unsigned char)(word >> (8 * byte));
  }
}

static uint64_t bits_of(double value) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  return bits;
}

static void record(char tag, uint64_t payload, uint64_t result) {
  static const char* events;
  if (trace_fd == -2) {
    const char* path = getenv("TRIGBENCH_PROBE_TRACE");
    trace_fd = path ? open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
    events = getenv("TRIGBENCH_PROBE_EVENTS");
  }
  if (trace_fd < 0 || (events && !strchr(events, tag))) return;
  if (trace_used + 24 > sizeof trace_buffer) flush_trace();
  put_word((uint64_t)(unsigned char)tag);
  put_word(payload);
  put_word(result);
}

static void say(int fd, const char* text) {
  if (write(fd, text, strlen(text)) < 0) {
    /* Nothing more to say. */
  }
}

static void announce(const char* line) {
  const char* path = getenv("TRIGBENCH_PROBE_STATUS");
  if (!path) return;
  const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return;
  say(fd, line);
  close(fd);
}

__attribute__((constructor)) static void announce_loading(void) {
  announce("loaded\n");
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

static void count_cos_call(void) {
  if (++cos_calls <= kMaxCosCalls) return;
  say(2, "trig_probe: too many cos calls; is the clock not the faked one?\n");
  _exit(kTooManyCalls);
}

static void count_clock_reading(void) {
  if (++clock_readings == 1) announce("clock\n");
  if (cos_calls > 0 || clock_readings < kMaxReadingsWithoutCos) return;
  say(2, "trig_probe: the clock is read but no cos call is seen\n");
  _exit(kNoCosCalls);
}

double cos(double x) {
  static double (*real)(double);
  if (!real) real = (double (*)(double))next_definition("cos");
  count_cos_call();
  const double result = real(x);
  record('c', bits_of(x), bits_of(result));
  return result;
}

double sin(double x) {
  static double (*real)(double);
  if (!real) real = (double (*)(double))next_definition("sin");
  const double result = real(x);
  record('s', bits_of(x), bits_of(result));
  return result;
}

void sincos(double x, double* s, double* c) {
  static void (*real)(double, double*, double*);
  if (!real) {
    real = (void (*)(double, double*, double*))next_definition("sincos");
  }
  real(x, s, c);
  record('S', bits_of(x), bits_of(*s));
}

static int64_t output_size(void) {
  struct stat output;
  if (fstat(1, &output) == 0 && S_ISREG(output.st_mode)) {
    return (int64_t)output.st_size;
  }
  return -1;
}

/* operator new[](std::size_t, const std::nothrow_t&), by its mangled name,
 * which spells std::size_t as unsigned long or, on 32-bit targets, as
 * unsigned int. */
#if SIZE_MAX == UINT32_MAX
#define NOTHROW_ARRAY_NEW "_ZnajRKSt9nothrow_t"
void* _ZnajRKSt9nothrow_t(size_t size, const void* nothrow);
void* _ZnajRKSt9nothrow_t(size_t size, const void* nothrow) {
#else
#define NOTHROW_ARRAY_NEW "_ZnamRKSt9nothrow_t"
void* _ZnamRKSt9nothrow_t(size_t size, const void* nothrow);
void* _ZnamRKSt9nothrow_t(size_t size, const void* nothrow) {
#endif
  typedef void* (*array_new_function)(size_t, const void*);
  static array_new_function real;
  static long long refusals_left = -1; /* -1: not read yet */
  if (!real) real = (array_new_function)next_definition(NOTHROW_ARRAY_NEW);
  if (refusals_left < 0) {
    const char* setting = getenv("TRIGBENCH_PROBE_REFUSE_ARRAYS");
    refusals_left = setting ? strtoll(setting, NULL, 10) : 0;
  }
  record('A', (uint64_t)output_size(), (uint64_t)size);
  if (refusals_left > 0) {
    --refusals_left;
    return NULL;
  }
  return real(size, nothrow);
}

int clock_gettime(clockid_t id, struct timespec* now) {
  typedef int (*clock_gettime_function)(clockid_t, struct timespec*);
  static clock_gettime_function real;
  if (!real) real = (clock_gettime_function)next_definition("clock_gettime");
  if (ns_per_pass < 0) {
    const char* setting = getenv("TRIGBENCH_PROBE_NS_PER_PASS");
    ns_per_pass = setting ? strtoll(setting, NULL, 10) : 0;
  }
  if (id != CLOCK_MONOTONIC || ns_per_pass <= 0) return real(id, now);

  count_clock_reading();
  const uint64_t ns = cos_calls * (uint64_t)ns_per_pass;
  now->tv_sec = (time_t)(ns / 1000000000u);
  now->tv_nsec = (long)(ns % 1000000000u);

  record('T', (uint64_t)output_size(), ns);
  return 0;
}
