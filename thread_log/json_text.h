#pragma once
// Writing JSON values: strings from UTF-8 and numbers, for the JSON lines of indexed logs.
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvra {

// Appends text as a JSON string: quotes around it; the quote, the backslash and every control
// character (U+0000 included) escaped, the latter as \u00XX. text is read as UTF-8; a byte that
// is not part of a well-formed sequence becomes U+FFFD, so the output is always valid UTF-8.
void append_json_string(std::string_view text, std::string& out);

// Appends a file name's bytes as a JSON string that names the file again: as append_json_string,
// but a byte that is not part of a well-formed UTF-8 sequence becomes the lone surrogate
// U+DC80 + byte, written \uDCXX (as Python's surrogateescape decodes file names), since a
// U+FFFD in its place would name no file.
void append_json_file_name(std::string_view name, std::string& out);

// Appends value in the shortest form that reads back as the same double; NaN and the
// infinities, which JSON cannot write, as null.
void append_json_number(double value, std::string& out);
void append_json_number(std::uint64_t value, std::string& out);

}  // namespace kelvra
