// kelvra detect [--limit N] FILE...: names the encoding of each file.
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "commands.h"
#include "detect_encoding.h"
#include "input_file.h"

namespace kelvra::cli {

namespace {

// A sample limit: a decimal number from 0 to 4294967295, nothing else.
bool parse_limit(const std::string& text, std::uint32_t& limit) {
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, limit);
  return !text.empty() && error == std::errc() && stop == end;
}

}  // namespace

int run_detect(const arguments& args) {
  std::uint32_t limit = default_sample_limit;
  arguments files;
  bool options_done = false;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    if (options_done || arg == "-" || arg.empty() || arg[0] != '-') {
      files.push_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "--help" || arg == "-h") {
      return print_help();
    } else if (arg == "--limit" && k + 1 < args.size() && parse_limit(args[k + 1], limit)) {
      ++k;
    } else {
      // An unknown option, or --limit without a valid number.
      return usage_error();
    }
  }
  if (files.empty()) return usage_error();

  int status = 0;
  for (const std::string& name : files) {
    const input_file input = read_input(name);
    if (!input.ok) {
      report_error(name, input.reason);
      status = 1;
      continue;
    }
    const std::string_view kind = name_of(detect_encoding(input.bytes, limit));
    std::printf("%.*s\t%s\n", static_cast<int>(kind.size()), kind.data(), name.c_str());
  }
  // Answers that could not be written (a full disk, a closed output) are a failure.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    report_error("standard output", std::strerror(errno));
    return 1;
  }
  return status;
}

}  // namespace kelvra::cli
