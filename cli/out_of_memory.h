#pragma once
// The one place where a command's allocation failures end: reported, never a crash.
#include <new>
#include <string_view>

#include "input_file.h"

namespace kelvra::cli {

// The status of handle(), or 1 after "kelvra: NAME: out of memory" when it ran out of memory.
template <class Handle>
int unless_out_of_memory(std::string_view name, Handle&& handle) {
  try {
    return handle();
  } catch (const std::bad_alloc&) {
    report_error(name, "out of memory");
    return 1;
  }
}

}  // namespace kelvra::cli
