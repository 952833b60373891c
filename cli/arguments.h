#pragma once
// The command line of a subcommand: its options with values, "--help", "--" and the operands.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "commands.h"

namespace kelvra::cli {

// An option followed by one value; take stores the value and returns false when it is invalid.
struct value_option {
  std::string_view name;
  std::function<bool(const std::string& value)> take;
};

// An option without a value: set when given.
struct flag_option {
  std::string_view name;
  bool& set;
};

enum class parsed {
  run,    // options taken, operands collected
  help,   // "--help" or "-h" was given
  usage,  // an unknown option, or an option without a valid value
};

// Reads args: the options listed, "--help"/"-h", "--" (everything after it is an operand);
// every other argument, "-" included, is an operand and goes to operands. With
// options_first, the first operand ends the options too (a query's "-term" is no option).
parsed parse_arguments(const arguments& args, std::initializer_list<value_option> options,
                       arguments& operands, std::initializer_list<flag_option> flags = {},
                       bool options_first = false);

// Flushes standard output. Output that could not be written (a full disk, a closed pipe) is
// reported as "kelvra: standard output: REASON" and turns status into 1.
int finish_output(int status);

}  // namespace kelvra::cli
