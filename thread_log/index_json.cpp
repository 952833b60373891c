/*
 * Builds a JSON line by appending members to a string left unclosed until finish, or writes a
 * whole refusal object in one call.
 */
#include "index_json.h"

#include <cstdio>

#include "json_text.h"
#include "utf8_encode.h"

namespace kelvra {

void index_json_line::add_name(utf16_view name) {
  // An empty line_ means this is the first member, which opens the object.
  line_ += line_.empty() ? "{" : ", ";
  append_json_string(to_utf8(name), line_);
  line_ += ": ";
}

void index_json_line::add_text(utf16_view name, utf16_view text) {
  add_name(name);
  append_json_string(to_utf8(text), line_);
}

void index_json_line::add_file_name(utf16_view name, std::string_view file_name) {
  add_name(name);
  append_json_file_name(file_name, line_);
}

void index_json_line::add_number(utf16_view name, double number) {
  add_name(name);
  append_json_number(number, line_);
}

void index_json_line::add_size(utf16_view name, std::uint64_t size) {
  add_name(name);
  append_json_number(size, line_);
}

// Closes a copy, leaving line_ open; with no members the result is {} and LF.
std::string index_json_line::finish() const { return (line_.empty() ? "{" : line_) + "}\n"; }

std::string refusal_json_line(std::string_view uri, const char16_t* description, result_code code) {
  std::string line = "{\"uri\": ";
  append_json_file_name(uri, line);
  if (description != nullptr) {
    line += ", \"error\": ";
    append_json_string(to_utf8(description), line);
  }
  // 0x, eight digits and the NUL take 11 of these 16 chars.
  char hresult[16];
  std::snprintf(hresult, sizeof hresult, "0x%08X", static_cast<unsigned>(code));
  line += ", \"hresult\": ";
  append_json_string(hresult, line);
  line += "}\n";
  return line;
}

}  // namespace kelvra
