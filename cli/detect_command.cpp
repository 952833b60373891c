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
#include "out_of_memory.h"
#include "quoted_name.h"

namespace kelvra::cli {

namespace {

// A sample limit: a decimal number from 0 to 4294967295, nothing else.
bool parse_limit(const std::string& text, std::uint32_t& limit) {
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, limit);
  return !text.empty() && error == std::errc() && stop == end;
}

// Reads at most the first limit bytes, the only ones detection looks at, and prints the answer.
int detect_file(const std::string& name, std::uint32_t limit) {
  input_file input(name);
  byte_text sample;
  if (!input.read_at_most(limit, sample)) {
    report_error(name, input.failure());
    return 1;
  }
  const std::string_view kind = name_of(detect_encoding(sample, limit));
  const std::string shown = quoted_name(name);
  std::printf("%.*s\t%s\n", static_cast<int>(kind.size()), kind.data(), shown.c_str());
  return 0;
}

}  // namespace

int run_detect(const arguments& args) {
  std::uint32_t limit = default_sample_limit;
  arguments files;
  const parsed command_line = parse_arguments(
      args, {{"--limit", [&](const std::string& v) { return parse_limit(v, limit); }}}, files);
  if (command_line == parsed::help) return print_help();
  if (command_line == parsed::usage) return usage_error();
  if (files.empty()) return usage_error();

  int status = 0;
  for (const std::string& name : files) {
    if (unless_out_of_memory(name, [&] { return detect_file(name, limit); }) != 0) status = 1;
  }
  // Answers that could not be written are a failure.
  return finish_output(status);
}

}  // namespace kelvra::cli
