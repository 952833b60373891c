/*
 * Counts each block first, so one crossing the limit is withheld whole.
 */
#include "bounded_log_read.h"

namespace kelvra {

bool bounded_log_read::take(byte_view block) {
  read_ += block.size();
  if (too_large()) return false;
  return to_.take(block);
}

}  // namespace kelvra
