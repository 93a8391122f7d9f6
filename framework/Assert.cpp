/*
 * Reports a failed ASSERT on stderr, then aborts the process.
 */
#include "framework/Assert.h"

#include <cstdio>
#include <cstdlib>

void AfxAssertFailed(const char* expr, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: assertion failed: %s\n", file, line, expr);
  std::fflush(stderr);
  std::abort();
}
