/* cos and sin for a test program, in place of the C library's. Each call is
 * recorded, without touching the heap, and returns a made-up value computed
 * from its argument, so that a test can check the measured loops' calls one
 * by one, and the values they store, on every platform. A program that
 * defines cos and sin itself gets these for every call it makes, including
 * those of the loops in the library it links. */
#include "recorded_trig.h"

static struct TrigCall calls[kKeptTrigCalls];
static size_t call_count;

static void record(char function, double argument) {
  if (call_count < kKeptTrigCalls) {
    calls[call_count].function = function;
    calls[call_count].argument = argument;
  }
  ++call_count;
}

void forget_trig_calls(void) { call_count = 0; }

size_t trig_call_count(void) { return call_count; }

const struct TrigCall* trig_calls(void) { return calls; }

double made_up_cos(double x) { return x / 2 + 0.25; }

double made_up_sin(double x) { return x / 4 - 0.5; }

double cos(double x) {
  record('c', x);
  return made_up_cos(x);
}

double sin(double x) {
  record('s', x);
  return made_up_sin(x);
}
