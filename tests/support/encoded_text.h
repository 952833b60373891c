#pragma once
// The bytes of UTF-8 text in another encoding (glibc's iconv), for logs that tests write in
// Shift_JIS or EUC-JP. Linux.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace kelvra::test {

inline std::string encoded(const std::string& text, const char* encoding) {
  iconv_t cd = iconv_open(encoding, "UTF-8");
  std::string out(text.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* to = out.data();
  std::size_t out_left = out.size();
  const std::size_t r = iconv(cd, &in, &in_left, &to, &out_left);
  iconv_close(cd);
  EXPECT_NE(r, static_cast<std::size_t>(-1)) << text;
  out.resize(out.size() - out_left);
  return out;
}

}  // namespace kelvra::test
