/*
 * Turns UTF-8 into UTF-16 with one ICU call, whose substitute decides whether ill-formed bytes
 * refuse the text or are replaced.
 */
#include "utf8_text.h"

#include <unicode/ustring.h>

#include <new>

namespace kelvra::archive {

namespace {

// Converts with ICU; a substitute of -1 refuses ill-formed text.
std::optional<utf16_text> convert(std::string_view text, UChar32 substitute) {
  utf16_text out(text.size(), u'\0');  // never more units than bytes
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, text.data(),
                       static_cast<int32_t>(text.size()), substitute, nullptr, &status);
  if (status == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
  // Plain ASCII fills the buffer exactly and leaves no room for a final NUL; ICU only warns of
  // that, and U_FAILURE lets warnings pass.
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<std::size_t>(length));
  return out;
}

}  // namespace

std::optional<utf16_text> utf16_from_utf8(std::string_view text) { return convert(text, -1); }

utf16_text utf16_from_stored_utf8(std::string_view text) {
  return convert(text, 0xFFFD).value_or(utf16_text());
}

}  // namespace kelvra::archive
