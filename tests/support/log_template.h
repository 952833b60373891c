#pragma once
// Thread logs written as templates for tests: '@', '#' and '%' stand for Japanese fragments (a
// poster's name, a body, a title), every other character (NUL included) for itself. The same
// template gives the bytes in Shift_JIS or EUC-JP and the text they decode to.
#include <string>
#include <string_view>

#include "encoding_kind.h"
#include "text.h"

namespace kelvra::testing_support {

// Japanese fragments of a thread log, each in both encodings and as the text they decode to.
struct fragment {
  char placeholder;
  std::string_view sjis;
  std::string_view euc;
  std::u16string_view text;
};

// 名無しさん
constexpr fragment name_fragment{'@', "\x96\xBC\x96\xB3\x82\xB5\x82\xB3\x82\xF1",
                                 "\xCC\xBE\xCC\xB5\xA4\xB7\xA4\xB5\xA4\xF3", u"名無しさん"};
// 今日はいい天気ですね。新しいスレッドを立てました。よろしくお願いします。
constexpr fragment body_fragment{
    '#',
    "\x8D\xA1\x93\xFA\x82\xCD\x82\xA2\x82\xA2\x93\x56\x8B\x43\x82\xC5\x82\xB7\x82\xCB\x81\x42"
    "\x90\x56\x82\xB5\x82\xA2\x83\x58\x83\x8C\x83\x62\x83\x68\x82\xF0\x97\xA7\x82\xC4\x82\xDC"
    "\x82\xB5\x82\xBD\x81\x42\x82\xE6\x82\xEB\x82\xB5\x82\xAD\x82\xA8\x8A\xE8\x82\xA2\x82\xB5"
    "\x82\xDC\x82\xB7\x81\x42",
    "\xBA\xA3\xC6\xFC\xA4\xCF\xA4\xA4\xA4\xA4\xC5\xB7\xB5\xA4\xA4\xC7\xA4\xB9\xA4\xCD\xA1\xA3"
    "\xBF\xB7\xA4\xB7\xA4\xA4\xA5\xB9\xA5\xEC\xA5\xC3\xA5\xC9\xA4\xF2\xCE\xA9\xA4\xC6\xA4\xDE"
    "\xA4\xB7\xA4\xBF\xA1\xA3\xA4\xE8\xA4\xED\xA4\xB7\xA4\xAF\xA4\xAA\xB4\xEA\xA4\xA4\xA4\xB7"
    "\xA4\xDE\xA4\xB9\xA1\xA3",
    u"今日はいい天気ですね。新しいスレッドを立てました。よろしくお願いします。"};
// 日本語のスレッド
constexpr fragment title_fragment{
    '%', "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x58\x83\x8C\x83\x62\x83\x68",
    "\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xA5\xB9\xA5\xEC\xA5\xC3\xA5\xC9", u"日本語のスレッド"};
constexpr fragment fragments[] = {name_fragment, body_fragment, title_fragment};

inline const fragment* fragment_for(char c) {
  for (const fragment& f : fragments) {
    if (f.placeholder == c) return &f;
  }
  return nullptr;
}

// The log's bytes in kind (shift_jis or euc_jp).
inline byte_text bytes_of(std::string_view log, encoding_kind kind) {
  byte_text bytes;
  for (const char c : log) {
    const fragment* f = fragment_for(c);
    if (f == nullptr)
      bytes += c;
    else
      bytes += kind == encoding_kind::shift_jis ? f->sjis : f->euc;
  }
  return bytes;
}

// The text the log decodes to.
inline std::u16string text_of(std::string_view log) {
  std::u16string text;
  for (const char c : log) {
    const fragment* f = fragment_for(c);
    if (f == nullptr)
      text += static_cast<char16_t>(c);
    else
      text += f->text;
  }
  return text;
}

}  // namespace kelvra::testing_support
