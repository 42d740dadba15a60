/* cos and sin for a test program, in place of the C library's: see
 * recorded_trig.c. */
#ifndef TRIGBENCH_TESTS_RECORDED_TRIG_H
#define TRIGBENCH_TESTS_RECORDED_TRIG_H

#ifdef __cplusplus
extern "C" {
#endif

/* Every cos and sin call of the program comes here instead: `function` is
 * 'c' or 's', and what this returns is the call's result. The test program
 * defines it. */
double trig_call(char function, double argument);

#ifdef __cplusplus
}
#endif

#endif
