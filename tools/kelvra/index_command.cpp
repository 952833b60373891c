// kelvra index FILE...: what the indexing component would send the host for each file, as one
// JSON object per line: the six event properties, or the refusal with its HRESULT.
#include <cstdio>
#include <string>

#include "arguments.h"
#include "commands.h"
#include "file_facts.h"
#include "input_file.h"
#include "json_text.h"
#include "out_of_memory.h"
#include "thread_log.h"
#include "utf8_encode.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace kelvra::cli {

namespace {

constexpr std::uint32_t e_fail = 0x80004005;

void append_hresult(std::uint32_t code, std::string& out) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
  append_json_string(text, out);
}

// {"uri": ..., "error": ..., "hresult": ...}; a failed attribute query has no description.
std::string refusal_line(const std::string& uri, const char16_t* description, std::uint32_t code) {
  std::string line = "{\"uri\": ";
  append_json_string(uri, line);
  if (description != nullptr) {
    line += ", \"error\": ";
    append_json_string(to_utf8(description), line);
  }
  line += ", \"hresult\": ";
  append_hresult(code, line);
  line += "}\n";
  return line;
}

std::string event_line(const std::string& uri, const file_facts& facts, const thread_log& log) {
  std::string line = "{\"uri\": ";
  append_json_string(uri, line);
  line += ", \"last_modified_time\": ";
  append_json_number(facts.created, line);
  line += ", \"format\": ";
  append_json_string("text/plain", line);
  line += ", \"native_size\": ";
  append_json_number(facts.size, line);
  line += ", \"content\": ";
  append_json_string(to_utf8(log.content()), line);
  line += ", \"title\": ";
  append_json_string(to_utf8(log.title()), line);
  line += "}\n";
  return line;
}

// The first bytes of the file, at most limit: none when it cannot be opened or read, so that
// part of a file is never taken for the whole.
byte_text read_file_bytes(const std::string& name, std::uint64_t limit) {
  // "-" is a file of that name here, not standard input: an indexed file has attributes.
  input_file input(name == "-" ? "./-" : name);
  byte_text bytes;
  if (!input.read_at_most(limit, bytes)) bytes.clear();
  return bytes;
}

// The line for one file, in the order HandleFile checks it, or the reason it was refused.
// Returns true when the file is indexed.
bool index_file(const std::string& name, std::string& line, std::string& reason) {
  const std::string uri = display_name(name);
  const file_facts facts = query_file_facts(name);
  if (facts.failure != 0) {
    line = refusal_line(uri, nullptr, facts.failure);
    reason = facts.failure_reason;
    return false;
  }
  reason = to_utf8(invalid_dat_file_description);
  // A file over the limit is refused unread.
  if (facts.size > max_dat_file_size) {
    line = refusal_line(uri, invalid_dat_file_description, e_fail);
    return false;
  }
  // The size is only what the file system said: a file that has grown since, or a device
  // that reports none, is refused as soon as one byte more than the limit has been read.
  const byte_text bytes = read_file_bytes(name, max_dat_file_size + 1);
  if (bytes.size() > max_dat_file_size) {
    line = refusal_line(uri, invalid_dat_file_description, e_fail);
    return false;
  }
  const thread_log log = read_thread_log(bytes);
  if (log.refusal != thread_log_refusal::none) {
    line = refusal_line(uri, invalid_dat_file_description, e_fail);
    return false;
  }
  line = event_line(uri, facts, log);
  return true;
}

}  // namespace

int run_index(const arguments& args) {
  arguments files;
  const parsed command_line = parse_arguments(args, {}, files);
  if (command_line == parsed::help) return print_help();
  if (command_line == parsed::usage) return usage_error();
  if (files.empty()) return usage_error();

#ifdef _WIN32
  // Lines end in LF alone, as on every other system.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  int status = 0;
  for (const std::string& name : files) {
    const int file_status = unless_out_of_memory(name, [&] {
      std::string line, reason;
      const bool indexed = index_file(name, line, reason);
      std::fwrite(line.data(), 1, line.size(), stdout);
      if (indexed) return 0;
      // After the line, so that both streams read in the same order when they are one.
      std::fflush(stdout);
      report_error(name, reason);
      return 1;
    });
    if (file_status != 0) status = 1;
  }
  return finish_output(status);
}

}  // namespace kelvra::cli
