#pragma once
// The JSON form of one indexed thread log, one object on its own line: the event's properties as
// members in the order they were added, or the refusal with its description and HRESULT.
// kelvra index writes it from the thread-log rules and the substitute host's indexing command
// from the event the component sent, so the two can be compared line for line.
#include <cstdint>
#include <string>
#include <string_view>

#include "result_code.h"
#include "text.h"

namespace kelvra {

// {"name": value, ...}\n, built one property at a time.
class index_json_line {
 public:
  void add_text(utf16_view name, utf16_view text);
  // file_name is the bytes of a file name as given on a command line (append_json_file_name).
  void add_file_name(utf16_view name, std::string_view file_name);
  // A number (an OLE Automation date) in the shortest form that reads back as the same double.
  void add_number(utf16_view name, double number);
  void add_size(utf16_view name, std::uint64_t size);

  // The object, closed and ended with LF.
  std::string finish() const;

 private:
  void add_name(utf16_view name);
  std::string line_;
};

// {"uri": ..., "error": ..., "hresult": "0x8XXXXXXX"}\n; without "error" when description is
// null (a failed attribute query has none). uri is a file name's bytes (append_json_file_name).
std::string refusal_json_line(std::string_view uri, const char16_t* description, result_code code);

}  // namespace kelvra
