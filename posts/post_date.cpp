/*
 * Appends a post's separate ID, if any, to its plain date text.
 */
#include "post_date.h"

#include "fragment_text.h"

namespace kelvra {

utf16_text post_date_text(const post& p) {
  utf16_text text = fragment_text(p.date);
  if (!p.id.empty()) text += u" ID:" + fragment_text(p.id);
  return text;
}

}  // namespace kelvra
