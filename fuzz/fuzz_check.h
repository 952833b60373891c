#pragma once
// The fuzz targets' one way to fail: a property that does not hold is named on standard error
// and the process aborts, which libFuzzer reports as a crash and saves the input for.
#include <cstdio>
#include <cstdlib>

namespace kelvra::fuzzing {

inline void require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "fuzz property does not hold: %s\n", property);
  std::abort();
}

}  // namespace kelvra::fuzzing
