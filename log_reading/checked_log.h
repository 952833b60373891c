#pragma once
// A thread log read from a file with a bound and checked: no more than the size limit and one
// byte of the log are ever read, so a file of any size costs at most that much memory. Regular
// files only; a gzip-compressed log is read as the log inside it.
#include <string>

#include "thread_log.h"

namespace kelvra {

struct checked_log {
  // Empty when the file is a thread log; else why it is none or could not be read
  // ("No such file or directory", "no line feed", ...).
  std::string refusal;
  thread_log log;
};

// Reads the file named (read_log_for_display) and checks it as HandleFile does: not over
// max_dat_file_size bytes, Shift_JIS or EUC-JP, a first line that ends in LF and holds "<>".
checked_log read_checked_log(const std::string& name);

}  // namespace kelvra
