/* cos and sin for a test program, in place of the C library's. A program
 * that defines cos and sin itself gets these for every call it makes,
 * including those of the measured loops in the library it links; each hands
 * its call to the test's trig_call, which records it, may look at or change
 * the program's state between calls, and says what the call returns. */
#include "recorded_trig.h"

double cos(double x) { return trig_call('c', x); }

double sin(double x) { return trig_call('s', x); }
