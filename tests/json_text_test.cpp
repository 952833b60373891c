// kelvra's JSON numbers. Found by json_utf8_fuzz: a NaN or an infinity was written as "nan" or
// "inf", which no JSON reader accepts.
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
      {limits::quiet_NaN(), "null"},
      {-limits::quiet_NaN(), "null"},
      {limits::infinity(), "null"},
      {-limits::infinity(), "null"},
      {39524.5, "39524.5"},
      {limits::max(), "1.7976931348623157e+308"},
  };
  for (const auto& c : cases) {
    std::string out = "[";
    append_json_number(c.value, out);
    EXPECT_EQ(out, std::string("[") + c.json) << c.value;
  }
}

}  // namespace
}  // namespace kelvra
