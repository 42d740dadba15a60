/* cos and sin that record their calls, linked into a test program in place
 * of the C library's: see recorded_trig.c. */
#ifndef TRIGBENCH_TESTS_RECORDED_TRIG_H
#define TRIGBENCH_TESTS_RECORDED_TRIG_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

struct TrigCall {
  char function; /* 'c' for cos, 's' for sin */
  double argument;
};

/* The recording keeps this many calls. */
enum { kKeptTrigCalls = 4096 };

/* Forgets the calls recorded so far. */
void forget_trig_calls(void);
/* The calls made since, in order; at most the first kKeptTrigCalls are
 * kept, but every call is counted. */
size_t trig_call_count(void);
const struct TrigCall* trig_calls(void);

/* What the recording cos and sin return: made-up values, easy to tell
 * apart from their arguments. */
double made_up_cos(double x);
double made_up_sin(double x);

#ifdef __cplusplus
}
#endif

#endif
