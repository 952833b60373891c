#pragma once
// The key processor: one walk over a script's keys, in either direction.
//
// Registering, entry by entry in script order: a "ForceRemove" key is first deleted with
// everything beneath it; every key is opened, or created when it does not exist; its default
// value and its named values are written. When any step fails, the whole top-level block is
// applied again in unregister mode (removing what it names, whether or not this call wrote it)
// and the failure is returned; blocks applied before it stay.
//
// Unregistering, in the same order: each named value is deleted (a missing one is no error);
// each key, once its own entries are dealt with, is deleted with its values unless it is marked
// "NoRemove" or still has subkeys. A key that does not exist is skipped with everything beneath
// it. A key that exists but cannot be opened, or that cannot be deleted, ends the walk with
// that error.
#include <string_view>

#include "registry.h"
#include "registry_replacements.h"
#include "registry_script.h"
#include "script_result.h"

namespace kelvra {

enum class script_mode { registration, unregistration };

// Applies a parsed script. Allocates nothing, so a registration that fails for want of memory
// can still roll itself back.
script_result run_registry_script(registry& reg, const registry_script& script,
                                  script_mode mode) noexcept;

// Replaces the %NAME%s of text, parses it and runs it. A fault of the text is found before
// anything is written.
script_result apply_registry_script(registry& reg, std::u16string_view text,
                                    const registry_replacements& replacements,
                                    script_mode mode) noexcept;

}  // namespace kelvra
