#pragma once
// Reads a script, after replacement, into its blocks and keys. The whole text is read before
// anything is applied, so a malformed script writes nothing.
//
//   script  := block*
//   block   := ("HKCR" | "HKEY_CLASSES_ROOT") "{" entry* "}"
//   entry   := "val" name "=" "s" text
//            | ["NoRemove" | "ForceRemove"] name ["=" "s" text] ["{" entry* "}"]
//
// Keywords are bare words compared without regard to case; a name or text is a bare word or a
// quoted text, and a quoted keyword is a plain name. "Delete" and value types other than "s"
// are not supported and are faults rather than key names.
#include <string_view>

#include "registry_script.h"
#include "script_result.h"

namespace kelvra {

// Keys nested deeper than this below HKCR are a fault (the platform allows 512 levels in all).
inline constexpr std::size_t max_script_key_depth = 64;

script_result parse_registry_script(std::u16string_view text, registry_script& script) noexcept;

}  // namespace kelvra
