// kelvra detect [--limit N] FILE...: names the encoding of each file.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>

#include "arguments.h"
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
  const parsed command_line =
      parse_arguments(args, {{"--limit", [&](const std::string& v) { return parse_limit(v, limit); }}}, files);
  if (command_line == parsed::help) return print_help();
  if (command_line == parsed::usage) return usage_error();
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
  // Answers that could not be written are a failure.
  return finish_output(status);
}

}  // namespace kelvra::cli
