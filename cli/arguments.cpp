/*
 * Sorts a subcommand's arguments in one left-to-right pass, then checks at the end that its output
 * got through. Parsing writes straight into the caller's variables, so they may be partly filled
 * when help or usage is returned.
 */
#include "arguments.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "input_file.h"

namespace kelvra::cli {

parsed parse_arguments(const arguments& args, std::initializer_list<value_option> options,
                       arguments& operands, std::initializer_list<flag_option> flags,
                       bool options_first) {
  bool options_done = false;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    // Once options_done is set, even "--" and "--help" are operands.
    if (options_done || arg == "-" || arg.empty() || arg[0] != '-') {
      operands.push_back(arg);
      options_done = options_done || options_first;
      continue;
    }
    if (arg == "--") {
      options_done = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") return parsed::help;
    bool taken = false;
    for (const flag_option& flag : flags) {
      if (arg == flag.name) {
        flag.set = true;
        taken = true;
        break;
      }
    }
    for (const value_option& option : options) {
      if (taken) break;
      // The bounds test guards args[k + 1]; an option in last place leaves taken false, so parsing
      // ends in usage.
      if (arg == option.name && k + 1 < args.size() && option.take(args[k + 1])) {
        ++k;
        taken = true;
        break;
      }
    }
    if (!taken) return parsed::usage;
  }
  return parsed::run;
}

int finish_output(int status) {
  // ferror catches earlier failed writes that a successful flush would not show.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    report_error("standard output", std::strerror(errno));
    return 1;
  }
  return status;
}

}  // namespace kelvra::cli
