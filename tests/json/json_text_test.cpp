// kelvra's JSON numbers and file names. Found by json_utf8_fuzz: a NaN or an infinity was
// written as "nan" or "inf", which no JSON reader accepts. A file name that is not UTF-8 became
// U+FFFD, which names no file.
#include "json_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace kelvra {
namespace {

TEST(json_text, nan_and_infinity_are_written_as_null) {
  using limits = std::numeric_limits<double>;
  const struct {
    double value;
    const char* json;
  } cases[] = {
      {limits::quiet_NaN(), "null"}, {-limits::quiet_NaN(), "null"},
      {limits::infinity(), "null"},  {-limits::infinity(), "null"},
      {39524.5, "39524.5"},          {limits::max(), "1.7976931348623157e+308"},
  };
  for (const auto& c : cases) {
    std::string out = "[";
    append_json_number(c.value, out);
    EXPECT_EQ(out, std::string("[") + c.json) << c.value;
  }
}

TEST(json_text, a_file_name_keeps_every_byte) {
  const struct {
    std::string name;
    const char* json;
  } cases[] = {
      {"plain.dat", "\"plain.dat\""},
      {"\xE6\x97\xA5.dat", "\"\xE6\x97\xA5.dat\""},  // UTF-8 as it is
      {"a\"b\\\n", "\"a\\\"b\\\\\\u000A\""},
      // Shift_JIS 日: two bytes that are no UTF-8.
      {"\x93\xFA.dat", "\"\\uDC93\\uDCFA.dat\""},
      // A sequence cut short, an overlong form, a surrogate's own UTF-8 form: each byte alone.
      {"\xE6\x97", "\"\\uDCE6\\uDC97\""},
      {"\xC0\xAF", "\"\\uDCC0\\uDCAF\""},
      {"\xED\xB2\x80", "\"\\uDCED\\uDCB2\\uDC80\""},
  };
  for (const auto& c : cases) {
    std::string file_name;
    append_json_file_name(c.name, file_name);
    EXPECT_EQ(file_name, c.json);
  }
  // Other text still gets U+FFFD.
  std::string text;
  append_json_string("\x93", text);
  EXPECT_EQ(text, "\"\xEF\xBF\xBD\"");
}

}  // namespace
}  // namespace kelvra
