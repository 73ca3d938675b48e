/*
 * Defines FUZZ_CHECK, which prints the failed condition text with its file and line to stderr and
 * then aborts, so the fuzzer stops and keeps the input that caused it.
 */
#pragma once
// A failed invariant stops the fuzzer with the offending input saved.
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond)                                                          \
  do {                                                                            \
    if (!(cond)) {                                                                \
      std::fprintf(stderr, "invariant broken: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
      std::abort();                                                               \
    }                                                                             \
  } while (0)
