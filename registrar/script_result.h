#pragma once
// What applying a registry script came to: success, a failed registry operation, or a text that
// is not a well-formed script (found before anything is written).
#include <cstddef>
#include <cstdint>

#include "registry_error.h"

namespace kelvra {

enum class script_fault {
  none,
  registry,              // a registry operation failed; error is its code
  out_of_memory,         // the interpreter could not allocate
  unknown_replacement,   // %NAME% where NAME has no replacement
  unclosed_replacement,  // a percent sign without a closing one
  unclosed_quote,        // a quoted text without its closing quote
  nul_in_quoted_text,    // U+0000 inside a quoted text, which a string value cannot hold
  stray_brace,           // a bare word with a brace other than a whole {braced} text
  bad_key_name,          // an empty key name, or one with a backslash
  unknown_root,          // a block under a root other than HKCR
  unsupported_type,      // a value type other than s
  unexpected_token,      // a token the grammar does not allow there
  unexpected_end,        // the text ends inside a block or an entry
  too_deep,              // keys nested deeper than the interpreter follows
};

struct script_result {
  script_fault fault = script_fault::none;
  // The Win32 error code: the failed operation's for registry faults, outofmemory for
  // out_of_memory, invalid_data for every fault of the text.
  registry_error error = win32_error::success;
  // Faults of the text: the 1-based line where it was found (of the text after replacement
  // for faults the tokenizer and the parser find).
  std::size_t line = 0;

  bool succeeded() const noexcept { return fault == script_fault::none; }
  std::int32_t hresult() const noexcept { return hresult_from_registry_error(error); }
};

inline script_result text_fault(script_fault fault, std::size_t line) noexcept {
  return {fault, win32_error::invalid_data, line};
}

inline bool registrar_failed(const script_result& result) noexcept { return !result.succeeded(); }

template <>
inline script_result out_of_memory_result<script_result>() noexcept {
  return {script_fault::out_of_memory, win32_error::outofmemory, 0};
}

}  // namespace kelvra
