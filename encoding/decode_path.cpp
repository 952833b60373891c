#include "decode_path.h"

namespace kelvra {

bool vector_path_available() noexcept {
#if KELVRA_BLOCK_KERNEL
  // Asked once: the answer does not change while the process runs.
  static const bool available = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("popcnt");
  }();
  return available;
#else
  return false;
#endif
}

}  // namespace kelvra
