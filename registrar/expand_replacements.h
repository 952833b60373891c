#pragma once
// The first step of applying a script: every %NAME% in the text is replaced, percent signs
// included, by the value of NAME, found without regard to case. "%%" stands for one percent
// sign. Values are inserted as they are and not scanned again.
#include <string>
#include <string_view>

#include "registry_replacements.h"
#include "script_result.h"

namespace kelvra {

// Writes the replaced text to expanded. A name without a replacement, or a percent sign
// without a closing one, is a fault of the text at the line where its first percent sign stands.
script_result expand_replacements(std::u16string_view text,
                                  const registry_replacements& replacements,
                                  std::u16string& expanded) noexcept;

}  // namespace kelvra
