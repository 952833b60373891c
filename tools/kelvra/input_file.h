#pragma once
// Reading a command's input: a named file, or standard input for "-".
#include <string>

#include "text.h"

namespace kelvra::cli {

struct input_file {
  bool ok = false;
  byte_text bytes;     // the whole contents, when ok
  std::string reason;  // why it could not be read, when not ok ("No such file or directory")
};

// Reads the whole file named, or standard input for "-", in binary mode.
input_file read_input(const std::string& name);

// Prints "kelvra: NAME: REASON" on standard error.
void report_error(const std::string& name, const std::string& reason);

}  // namespace kelvra::cli
