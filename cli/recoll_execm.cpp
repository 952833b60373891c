#include "recoll_execm.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <map>
#include <string>
#include <system_error>

#include "arguments.h"
#include "html_document.h"
#include "input_file.h"
#include "checked_log.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace kelvra::cli {

namespace {

// No field the indexer sends (a file name, a MIME type) comes near this; a larger size is a
// broken message, not a reason to allocate.
constexpr std::size_t max_field_size = 64 * 1024;

using message = std::map<std::string, std::string>;

enum class read_result { message, end, broken };

// Reads up to the next LF, which is not kept; false when input ends first. A line longer than
// any field line stops there and is then refused as one.
bool read_line(std::string& line) {
  line.clear();
  for (int c; (c = std::getchar()) != EOF;) {
    if (c == '\n' || line.size() > max_field_size) return true;
    line += static_cast<char>(c);
  }
  return false;
}

// Reads one message; field names in lower case.
read_result read_message(message& fields, std::string& problem) {
  fields.clear();
  std::string line;
  for (bool first = true;; first = false) {
    if (!read_line(line)) {
      if (first && std::feof(stdin)) return read_result::end;
      problem = "input ends inside a message";
      return read_result::broken;
    }
    if (line.empty()) return read_result::message;
    const std::size_t colon = line.find(':');
    std::size_t size = 0;
    const char* digits = colon == std::string::npos ? nullptr : line.c_str() + colon + 1;
    while (digits != nullptr && *digits == ' ') ++digits;
    const char* const end = line.c_str() + line.size();
    const auto parsed = digits == nullptr ? std::from_chars_result{end, std::errc::invalid_argument}
                                          : std::from_chars(digits, end, size);
    if (colon == 0 || parsed.ec != std::errc() || parsed.ptr != end || digits == end || size > max_field_size) {
      problem = "not a field line: \"" + line.substr(0, 80) + "\"";
      return read_result::broken;
    }
    std::string value(size, '\0');
    if (std::fread(value.data(), 1, size, stdin) != size) {
      problem = "input ends inside a field";
      return read_result::broken;
    }
    std::string name = line.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    fields[name] = std::move(value);
  }
}

void append_field(const char* name, const std::string& value, std::string& out) {
  out += name;
  out += ": ";
  out += std::to_string(value.size());
  out += '\n';
  out += value;
}

std::string answer_for(const message& fields) {
  std::string answer;
  const auto file = fields.find("filename");
  if (file == fields.end() || file->second.empty()) {
    // Asked for the next document of the current file: a thread log is one document.
    append_field("Eofnow", "", answer);
  } else if (const checked_log read = read_checked_log(file->second); !read.refusal.empty()) {
    // Recoll records the file as failed and indexes its name only.
    report_error(file->second, read.refusal);
    append_field("Fileerror", "", answer);
  } else {
    append_field("Document", thread_log_html(read.log), answer);
    append_field("Mimetype", "text/html", answer);
    append_field("Eofnext", "", answer);
  }
  answer += '\n';
  return answer;
}

}  // namespace

int serve_recoll_execm() {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  message fields;
  std::string problem;
  for (;;) {
    switch (read_message(fields, problem)) {
      case read_result::end: return 0;
      case read_result::broken: report_error("standard input", problem); return 1;
      case read_result::message: break;
    }
    const std::string answer = answer_for(fields);
    if (std::fwrite(answer.data(), 1, answer.size(), stdout) != answer.size() || std::fflush(stdout) != 0) {
      return finish_output(1);
    }
  }
}

}  // namespace kelvra::cli
