/*
 * Holds the shared text that put_replacement copies into decoded output.
 */
#include "replacement_text.h"

namespace kelvra {

// Must stay one unit long: decode_into has room for only one unit per input byte.
const utf16_text replacement_text = u"?";

}  // namespace kelvra
