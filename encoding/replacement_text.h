#pragma once
// What every invalid, unmappable or unfinished sequence decodes to: the single unit "?".
#include "text.h"

namespace kelvra {

// Built at load, before any decode; never written.
extern const utf16_text replacement_text;

}  // namespace kelvra
