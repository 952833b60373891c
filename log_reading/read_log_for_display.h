#pragma once
// A thread log read from a file to be shown or indexed as text (kelvra html, Recoll, the
// desktop integrations): regular files only, opened without waiting, at most
// max_dat_file_size + 1 bytes of the log ever read, and a gzip-compressed log (a file that
// starts with the gzip magic bytes, whatever its name) inflated, the limit applying to the log
// inside.
#include <string>

#include "text.h"

namespace kelvra {

struct display_log {
  // Empty when the log was read; else why not, for the user: "No such file or directory",
  // "Is a directory", "not a regular file", "larger than 1048576 bytes", "damaged gzip data".
  std::string refusal;
  // The log's bytes, decompressed: at most max_dat_file_size of them.
  byte_text bytes;
};

// Throws std::bad_alloc only.
display_log read_log_for_display(const std::string& name);

}  // namespace kelvra
