/*
 * Keeps one process-wide flag that nothing here clears once set; the attach answer uses the value
 * passed in, not the flag.
 */
#include "load_callback.h"

#include <atomic>

namespace kelvra {
namespace {
constinit std::atomic<bool> start_failed{false};
}  // namespace

bool init_failed() noexcept { return start_failed.load(); }

void mark_init_failed() noexcept { start_failed.store(true); }

BOOL load_callback_answer(DWORD reason, bool init_failed) noexcept {
  return reason == DLL_PROCESS_ATTACH && init_failed ? FALSE : TRUE;
}

}  // namespace kelvra
