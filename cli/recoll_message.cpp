/*
 * Parses one message from a stream: lines of a name, a colon and a size, each followed by that
 * many bytes of value, up to an empty line. read_recoll_message takes the lines from read_line and
 * the values straight from the stream, so both must consume exactly their own bytes. After a
 * broken message the position in the stream is no longer known to be a message's start.
 */
#include "recoll_message.h"

#include <cctype>
#include <charconv>
#include <system_error>

#include "quoted_name.h"

namespace kelvra::cli {

namespace {

// Reads up to the next LF, which is not kept; false when input ends first. A line longer than
// any field line stops there and is then refused as one.
bool read_line(std::FILE* in, std::string& line) {
  line.clear();
  for (int c; (c = std::getc(in)) != EOF;) {
    if (c == '\n' || line.size() > max_recoll_field_size) return true;
    line += static_cast<char>(c);
  }
  return false;
}

}  // namespace

recoll_read read_recoll_message(std::FILE* in, recoll_message& fields, std::string& problem) {
  fields.clear();
  std::string line;
  for (std::size_t count = 0;; ++count) {
    if (!read_line(in, line)) {
      // Input may end only between messages; feof tells that end from a read error, which is
      // reported as broken.
      if (count == 0 && std::feof(in)) return recoll_read::end;
      problem = "input ends inside a message";
      return recoll_read::broken;
    }
    if (line.empty()) return recoll_read::message;
    // Tested after the empty line, so a message with exactly max_recoll_fields fields is still
    // accepted.
    if (count == max_recoll_fields) {
      problem = "more than " + std::to_string(max_recoll_fields) + " fields in a message";
      return recoll_read::broken;
    }
    const std::size_t colon = line.find(':');
    std::size_t size = 0;
    const char* digits = colon == std::string::npos ? nullptr : line.c_str() + colon + 1;
    while (digits != nullptr && *digits == ' ') ++digits;
    const char* const end = line.c_str() + line.size();
    const auto parsed = digits == nullptr ? std::from_chars_result{end, std::errc::invalid_argument}
                                          : std::from_chars(digits, end, size);
    // The digits must reach the end of the line: "Filename: 12" gives 12, while "Filename: 12x"
    // and "Filename:" are refused. The size is checked before it is used to allocate the value.
    if (colon == 0 || parsed.ec != std::errc() || parsed.ptr != end || digits == end ||
        size > max_recoll_field_size) {
      problem = "not a field line: " + c_quoted(std::string_view(line).substr(0, 80));
      return recoll_read::broken;
    }
    // Read by size and not by line, so a value may hold line feeds.
    std::string value(size, '\0');
    if (std::fread(value.data(), 1, size, in) != size) {
      problem = "input ends inside a field";
      return recoll_read::broken;
    }
    std::string name = line.substr(0, colon);
    // Lower case lets a lookup of "filename" find "Filename"; a name sent twice keeps its last
    // value.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    fields[name] = std::move(value);
  }
}

}  // namespace kelvra::cli
