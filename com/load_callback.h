#pragma once
// Whether the DLL may load: a start whose module state could not be built refuses the process
// attach, and nothing else is decided at load.
#include <windows.h>

namespace kelvra {

// Set when a lock of the module state cannot be initialised; false at load.
bool init_failed() noexcept;
void mark_init_failed() noexcept;

// The answer of the load callback: false for a process attach after a failed start, true for
// every other reason.
BOOL load_callback_answer(DWORD reason, bool init_failed) noexcept;

}  // namespace kelvra
