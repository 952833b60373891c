// detect_encoding: a table of inputs and their answers, the sample limit, and a comparison with
// a straightforward reference of the detector on seeded random inputs.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "detect_encoding.h"
#include "euc_code_of.h"
#include "frequency_weights.h"

namespace kelvra {
namespace {

using namespace std::string_literals;

// Both trail bytes of this text below 0x80 or above it are valid Shift_JIS: 0x7B after 0x96 is a
// trail byte here, though alone it would be an ASCII brace.
const std::string sjis_nihongo = "\x93\xFA\x96\x7B\x8C\xEA";           // 日本語
const std::string sjis_tekisuto = "\x83\x65\x83\x4C\x83\x58\x83\x67";  // テキスト
// The brace after \x96 is the trail byte 0x7B of a two-byte character, and it also ends the hex
// escape.
const std::string sjis_post_line =
    "\x96\xBC\x96\xB3\x82\xB5\x82\xB3\x82\xF1<>sage<>2007/03/15<> \x96{\x95\xB6 <>\x91\xE8\x96\xBC\n";
const std::string euc_post_line =
    "\xCC\xBE\xCC\xB5\xA4\xB7\xA4\xB5\xA4\xF3<>sage<>2007/03/15<> \xCB\xDC\xCA\xB8 <>\xC2\xEA\xCC\xBE\n";
// The cast lets the literal build where u8 strings are made of char8_t, which std::string does not
// accept.
const std::string utf8_post_line =
    reinterpret_cast<const char*>(u8"名無しさん<>sage<>2007/03/15<> 本文 <>題名\n");
// The s suffix keeps the NUL bytes; built from a plain pointer, the string would end at the first
// one.
const std::string utf16le_hello = "H\0e\0l\0l\0o\0"s;
const std::string utf16be_hello = "\0H\0e\0l\0l\0o"s;
// Shift_JIS and EUC-JP both read EB 80 as a pair and the last 80 alone, and UTF-8 reads one whole
// character. All three score 0, which makes this the base of the tie cases.
const std::string hangul_bo =
    "\xEB\x80\x80";  // U+B000: no reading finds an error or a listed character

struct detection_case {
  const char* what;
  std::string input;
  encoding_kind expected;
};

// The rows use the strings above, which must stay earlier in the file so that they are initialised
// first. Inputs with NUL bytes need the s suffix, and a literal is split where a letter such as d
// would otherwise be taken into the hex escape before it.
const detection_case detection_cases[] = {
    {"empty", "", encoding_kind::none},
    {"ASCII with CR LF", "hello world\r\n", encoding_kind::ascii},
    {"ASCII sample, Shift_JIS after it", std::string(8192, 'a') + sjis_nihongo,
     encoding_kind::ascii},
    // Byte-order marks.
    {"UTF-32BE mark", "\x00\x00\xFE\xFF\x00\x00\x00\x41"s, encoding_kind::utf_32be},
    {"UTF-32LE mark", "\xFF\xFE\x00\x00\x41\x00\x00\x00"s, encoding_kind::utf_32le},
    {"UTF-8 mark alone", "\xEF\xBB\xBF", encoding_kind::utf_8},
    {"UTF-8 mark before Shift_JIS", "\xEF\xBB\xBF" + sjis_nihongo, encoding_kind::utf_8},
    {"UTF-16BE mark", "\xFE\xFF\x00\x41"s, encoding_kind::utf_16be},
    {"UTF-16LE mark", "\xFF\xFE\x41\x00"s, encoding_kind::utf_16le},
    {"FF FE 00 00 is UTF-32LE", "\xFF\xFE\x00\x00"s, encoding_kind::utf_32le},
    {"FF FE alone", "\xFF\xFE", encoding_kind::utf_16le},
    {"FF FE 00 is too short for UTF-32", "\xFF\xFE\x00"s, encoding_kind::utf_16le},
    {"a mark counts only at offset 0", "a\xEF\xBB\xBF", encoding_kind::shift_jis},
    // The first NUL pair.
    {"NUL pair at 0", "\x00\x00\x00\x41"s, encoding_kind::utf_32be},
    {"NUL pair at 2", "\x42\x30\x00\x00"s, encoding_kind::utf_32le},
    {"NUL pair at 1 is passed over", "\x41\x00\x00\x00"s, encoding_kind::utf_16le},
    {"only the first pair counts", "\x41\x00\x00\x41\x00\x00"s, encoding_kind::utf_16be},
    {"NUL pair at 4m + 2 deep in the sample", std::string(4098, 'a') + "\x00\x00"s,
     encoding_kind::utf_32le},
    // Escape sequences.
    {"ESC $ B", "abc\x1B$B", encoding_kind::iso_2022_jp},
    {"ESC ( I", "abc\x1B(I", encoding_kind::iso_2022_jp},
    {"ESC $ ( D alone", "\x1B$(D", encoding_kind::iso_2022_jp},
    {"ESC ( B does not count", "abc\x1B(Bdef", encoding_kind::ascii},
    {"ESC ( J does not count", "abc\x1B(Jdef", encoding_kind::ascii},
    {"an escape sequence cut by the sample end", "abc\x1B$", encoding_kind::ascii},
    {"an escape sequence after the first ESC", "\x1B(B\x1B\x1B$B", encoding_kind::iso_2022_jp},
    {"ESC before Shift_JIS", "\x1B(B" + sjis_nihongo, encoding_kind::shift_jis},
    {"SI, no high byte",
     "abc\x0F"
     "def",
     encoding_kind::iso_2022_jp},
    {"SO is plain ASCII",
     "abc\x0E"
     "def",
     encoding_kind::ascii},
    {"window wholly before the text", "\x1B(B" + std::string(300, 'a') + sjis_nihongo,
     encoding_kind::ascii},
    {"SI then Shift_JIS", "\x0F" + sjis_nihongo, encoding_kind::shift_jis},
    {"SI beyond the window still counts", "\x1B(B" + std::string(300, 'a') + "\x0F",
     encoding_kind::iso_2022_jp},
    // NUL bytes in the window.
    {"UTF-16LE without a mark", utf16le_hello, encoding_kind::utf_16le},
    {"UTF-16BE without a mark", utf16be_hello, encoding_kind::utf_16be},
    {"one NUL at an even offset", "\x61\x62\x00\x63\x64"s, encoding_kind::utf_16be},
    {"one NUL at an odd offset", "\x61\x00\x63\x64"s, encoding_kind::utf_16le},
    {"a NUL after Shift_JIS", sjis_nihongo + "\0"s + sjis_tekisuto, encoding_kind::utf_16be},
    {"a NUL beyond the window", sjis_nihongo + std::string(300, 'a') + "\0"s,
     encoding_kind::shift_jis},
    {"the window ends 256 bytes after its 4-aligned start",
     "aaa\x82\xA0" + std::string(251, 'a') + "\0"s, encoding_kind::shift_jis},
    {"the last byte of the window counts", "aaa\x82\xA0" + std::string(250, 'a') + "\0"s,
     encoding_kind::utf_16le},
    // The readings.
    {"FF alone", "\xFF", encoding_kind::euc_jp},
    {"80 alone", "\x80", encoding_kind::euc_jp},
    {"hiragana a in Shift_JIS", "\x82\xA0", encoding_kind::shift_jis},
    {"hiragana a in EUC-JP", "\xA4\xA2", encoding_kind::euc_jp},
    {"hiragana a in UTF-8", "\xE3\x81\x82", encoding_kind::utf_8},
    {"a rare EUC-JP kanji reads better as katakana", "\xDD\xB5", encoding_kind::shift_jis},
    {"a post line in Shift_JIS", sjis_post_line, encoding_kind::shift_jis},
    {"a post line in EUC-JP", euc_post_line, encoding_kind::euc_jp},
    {"a post line in UTF-8", utf8_post_line, encoding_kind::utf_8},
    {"an error does not decide", sjis_nihongo + "\x82\xCC" + sjis_tekisuto + "\xFD",
     encoding_kind::shift_jis},
    // Exact ties: line breaks, then charset names.
    {"tie, no line break, no name", hangul_bo, encoding_kind::shift_jis},
    {"tie, LF", hangul_bo + "\n", encoding_kind::euc_jp},
    {"tie, CR LF", hangul_bo + "\r\n", encoding_kind::shift_jis},
    {"tie, CR", hangul_bo + "\r", encoding_kind::shift_jis},
    {"tie, LF CR", hangul_bo + "\n\r", encoding_kind::shift_jis},
    {"tie, LF and a lone CR apart", "\r " + hangul_bo + "\n", encoding_kind::euc_jp},
    {"tie, CR LF far beyond the window", hangul_bo + "\n" + std::string(1000, ' ') + "\r\n",
     encoding_kind::shift_jis},
    {"tie, UTF-8 named", "UTF-8 " + hangul_bo, encoding_kind::utf_8},
    {"tie, utf-8 is no name", "utf-8 " + hangul_bo, encoding_kind::shift_jis},
    {"tie, EUC-JP named", "EUC-JP " + hangul_bo, encoding_kind::euc_jp},
    {"tie, euc named", "euc " + hangul_bo, encoding_kind::euc_jp},
    {"tie, Shift_JIS before EUC", "Shift_JIS EUC " + hangul_bo, encoding_kind::shift_jis},
    {"tie, EUC before Shift_JIS", "EUC Shift_JIS " + hangul_bo, encoding_kind::euc_jp},
    {"tie, UTF-8 before sjis", "UTF-8 sjis " + hangul_bo, encoding_kind::utf_8},
    {"tie, sjis before UTF-8", "sjis UTF-8 " + hangul_bo, encoding_kind::shift_jis},
    {"tie, UTF-8 before EUC but after SJIS", "SJIS UTF-8 EUC " + hangul_bo,
     encoding_kind::shift_jis},
    {"tie, UTF-8 after EUC", "EUC UTF-8 " + hangul_bo, encoding_kind::euc_jp},
    {"tie, x-sjis holds sjis", "x-sjis " + hangul_bo, encoding_kind::shift_jis},
    {"tie, SHIFT_JIS is no name", "SHIFT_JIS euc " + hangul_bo, encoding_kind::euc_jp},
    {"tie, shift-jis and Shift-JIS", "shift-jis " + hangul_bo, encoding_kind::shift_jis},
    {"tie, a name after the window", hangul_bo + std::string(500, ' ') + "EUC",
     encoding_kind::euc_jp},
    // The window near the end of the 8192-byte sample.
    {"window at 8000 to 8191", std::string(8000, 'a') + sjis_nihongo + std::string(1000, 'b'),
     encoding_kind::shift_jis},
    {"window cut by the sample end", std::string(8190, 'a') + "\x93\xFA\x96\x7B",
     encoding_kind::shift_jis},
    {"window starts at a multiple of 4", std::string(8189, 'a') + "\xB1", encoding_kind::shift_jis},
    {"first high byte is the last of the sample", std::string(8191, 'a') + "\x82\xA0",
     encoding_kind::euc_jp},
    {"NUL just beyond the sample", std::string(8191, 'a') + "\x82\0"s, encoding_kind::euc_jp},
    {"ESC sequence crossing the sample end", std::string(8190, 'a') + "\x1B$B",
     encoding_kind::ascii},
    {"NUL pair crossing the sample end", std::string(8190, 'a') + "\xA4\0\0"s,
     encoding_kind::utf_16le},
};

// Compares names instead of enumerators so that a failure prints readable encodings. Several rows
// place bytes around offset 8192 and depend on the default limit having that value.
TEST(detect_encoding, answers_by_the_rules) {
  for (const detection_case& c : detection_cases) {
    EXPECT_EQ(name_of(detect_encoding(c.input, default_sample_limit)), name_of(c.expected))
        << c.what;
  }
}

TEST(detect_encoding, reads_only_the_sample) {
  // A limit of 0 gives the same answer as empty input, whatever the bytes are.
  EXPECT_EQ(detect_encoding(sjis_nihongo, 0), encoding_kind::none);
  EXPECT_EQ(detect_encoding("abc" + sjis_nihongo, 3), encoding_kind::ascii);
  // The sample ends on 0x93, a lead byte in both Japanese readings and so no error there, but a
  // stray continuation byte in UTF-8. Shift_JIS and EUC-JP tie at 0 with UTF-8 below them, and
  // that partial tie goes to EUC-JP.
  EXPECT_EQ(detect_encoding("abc" + sjis_nihongo, 4),
            encoding_kind::euc_jp);  // 93 alone: a pending lead
  // The limit hides the two NUL bytes, so the longer UTF-32LE mark is not seen.
  EXPECT_EQ(detect_encoding("\xFF\xFE\x00\x00"s, 2), encoding_kind::utf_16le);
  // The bytes beyond the sample are never touched: a view that ends in the middle of a buffer.
  const std::string buffer = sjis_nihongo + "\0\0"s;
  // The view stops before the two NULs. Were they read, the pair at offset 6 would turn the answer
  // into UTF-32LE, since 6 % 4 is 2.
  EXPECT_EQ(detect_encoding(byte_view(buffer.data(), sjis_nihongo.size()), default_sample_limit),
            encoding_kind::shift_jis);
}

// ---- A straightforward reference of the detector --------------------------------------------

struct reference_weights {
  // The same weights keyed three ways, by Shift_JIS code, by EUC-JP code and by code point, so
  // that each reading looks up the code it has assembled.
  std::map<std::uint32_t, std::int32_t> sjis, euc, unicode;

  reference_weights() {
    for (const frequency_weight& f : frequency_weights) {
      sjis[f.cp932_code] = f.weight;
      unicode[f.code_point] = f.weight;
      euc[testing_support::euc_code_of(f.cp932_code)] = f.weight;
    }
  }

  // A code that is not listed weighs 0: it neither helps a reading nor counts as an error. The
  // same goes for anything above 0xFFFF, which the longer UTF-8 forms can yield.
  static std::int32_t find(const std::map<std::uint32_t, std::int32_t>& m, std::uint64_t code) {
    const auto it = m.find(static_cast<std::uint32_t>(code));
    return code <= 0xFFFF && it != m.end() ? it->second : 0;
  }
};

// The maps are built at the first call and shared by every later one, which matters over the
// thousands of random rounds.
const reference_weights& weights() {
  static const reference_weights w;
  return w;
}

// The three readings of a window, done in one pass over the whole window each.
std::int64_t reference_sjis(const std::string& w) {
  // Listed characters add their weights and each error costs 395578. The charge is the same in all
  // three readings, so their totals can be compared directly.
  std::int64_t score = 0, errors = 0;
  for (std::size_t k = 0; k < w.size(); ++k) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and the range
    // tests would miss them.
    const int b = static_cast<unsigned char>(w[k]);
    if (b == 0 || b >= 0xFD) {
      ++errors;
    } else if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) {
      // A lead byte at the very end of the window is only cut off, so it brings neither an error
      // nor a weight.
      if (k + 1 == w.size()) break;
      // The second byte is consumed even when it proves invalid, so it is not read again as the
      // start of another character.
      const int t = static_cast<unsigned char>(w[++k]);
      if (t != 0 && t < 0xFD && t >= 0x40 && t != 0x7F)
        score += reference_weights::find(weights().sjis, b * 256 + t);
      else
        ++errors;
    } else {
      // Single bytes come here: ASCII, half-width katakana, and also 0x80 and 0xA0, which are not
      // charged as errors.
      score += reference_weights::find(weights().sjis, b);
    }
  }
  return score - errors * 395578;
}

std::int64_t reference_euc(const std::string& w) {
  std::int64_t score = 0, errors = 0;
  for (std::size_t k = 0; k < w.size(); ++k) {
    const int b = static_cast<unsigned char>(w[k]);
    if (b == 0) {
      ++errors;
    } else if (b == 0x8E || (b >= 0x90 && b <= 0x9F) || (b >= 0xA1 && b <= 0xFE)) {
      // A pair cut by the window's end costs nothing, as in the Shift_JIS reading. Bytes that
      // match no branch at all, such as 0x80, 0xA0 and 0xFF, also pass without cost, which is why
      // FF alone comes out as EUC-JP.
      if (k + 1 == w.size()) break;
      const int t = static_cast<unsigned char>(w[++k]);
      // Only a second byte below 0x80 is an error. Any other is accepted, and an unlikely pair
      // simply finds no weight.
      if (t < 0x80)
        ++errors;
      else
        score += reference_weights::find(weights().euc, b * 256 + t);
    } else if (b == 0x8F) {
      // Skip up to two bytes, unless a NUL comes first.
      for (int skip = 0; skip < 2 && k + 1 < w.size(); ++skip) {
        if (w[++k] == '\0') {
          ++errors;
          break;
        }
      }
    }
  }
  return score - errors * 395578;
}

std::int64_t reference_utf8(const std::string& w) {
  std::int64_t score = 0, errors = 0;
  for (std::size_t k = 0; k < w.size(); ++k) {
    const int b = static_cast<unsigned char>(w[k]);
    // The length comes from the lead byte alone. Continuation bytes 0x80-0xBF and the bytes 0xFE
    // and 0xFF cannot start a character and get 0; the old five- and six-byte forms are admitted.
    int length = b < 0x80   ? 1
                 : b < 0xC0 ? 0
                 : b < 0xE0 ? 2
                 : b < 0xF0 ? 3
                 : b < 0xF8 ? 4
                 : b < 0xFC ? 5
                 : b < 0xFE ? 6
                            : 0;
    if (b == 0 || length == 0) {
      ++errors;
      continue;
    }
    if (length == 1) continue;
    // Keeps the payload bits of the lead byte: for length 3 the mask is 0xFF >> 4 = 0x0F, so 0xE3
    // leaves 3.
    std::uint64_t code = b & (0xFF >> (length + 1));
    int got = 1;
    // Stops quietly when the window runs out: the character stays incomplete, with no weight and
    // no error.
    while (got < length && k + 1 < w.size()) {
      const int c = static_cast<unsigned char>(w[++k]);
      // The byte that breaks the sequence is consumed with the error, so a lead byte in that place
      // does not begin a new character.
      if ((c & 0xC0) != 0x80) {
        ++errors;
        break;
      }
      // Each continuation byte adds six bits. For E3 81 82: 3 * 64 + 1 = 193, then 193 * 64 + 2 =
      // 12354, which is U+3042.
      code = code * 64 + (c & 0x3F);
      ++got;
    }
    if (got == length) score += reference_weights::find(weights().unicode, code);
  }
  return score - errors * 395578;
}

// Applies the rules from the strongest evidence to the weakest, and the first that answers wins:
// marks, NUL pairs, escape sequences, then NULs and readings within one window. The order is part
// of the expected behaviour, so moving a rule changes answers.
encoding_kind reference_detect(const std::string& input, std::size_t limit) {
  // Cutting the input once makes every later search obey the limit, including those that look
  // beyond the window.
  const std::string s = input.substr(0, limit);
  const auto has = [&](const std::string& t) { return s.find(t) != std::string::npos; };
  const auto starts = [&](const std::string& t) {
    return s.compare(0, t.size(), t) == 0 && s.size() >= t.size();
  };
  if (s.empty()) return encoding_kind::none;
  if (starts("\0\0\xFE\xFF"s)) return encoding_kind::utf_32be;
  // Must come before the FF FE test below, which would also match this longer mark.
  if (starts("\xFF\xFE\0\0"s)) return encoding_kind::utf_32le;
  if (starts("\xEF\xBB\xBF")) return encoding_kind::utf_8;
  if (starts("\xFE\xFF")) return encoding_kind::utf_16be;
  if (starts("\xFF\xFE")) return encoding_kind::utf_16le;
  // Only the first pair is considered. In 41 00 00 41 00 00 it stands at offset 1, so the one at
  // offset 4 is not looked at, and an odd offset leaves the decision to the later rules.
  const std::size_t pair = s.find("\0\0"s);
  if (pair != std::string::npos && pair % 4 == 0) return encoding_kind::utf_32be;
  if (pair != std::string::npos && pair % 4 == 2) return encoding_kind::utf_32le;
  // These sequences count anywhere in the sample. ESC ( B and ESC ( J are left out, so text
  // holding only those can still end as ASCII.
  if (has("\x1B$B") || has("\x1B(I") || has("\x1B$(D")) return encoding_kind::iso_2022_jp;
  std::size_t i = 0;
  // Looks for the first byte that plain ASCII text would not hold: NUL, SI, ESC or a high byte. SO
  // is not among them.
  while (i < s.size() &&
         !(s[i] == 0 || s[i] == 0x0F || s[i] == 0x1B || static_cast<unsigned char>(s[i]) >= 0x80))
    ++i;
  if (i == s.size()) return encoding_kind::ascii;
  // Rounds down to a multiple of 4, so 8189 becomes 8188. An even start also keeps odd and even
  // window offsets the same as those in the sample.
  const std::size_t start = i / 4 * 4;
  // Holds 256 bytes at most, and fewer when the sample ends sooner.
  const std::string window = s.substr(start, 256);
  int even = 0, odd = 0, high = 0;
  for (std::size_t k = 0; k < window.size(); ++k) {
    if (static_cast<unsigned char>(window[k]) >= 0x80) ++high;
    // ASCII characters in big-endian UTF-16 have their zero byte at even offsets, in little-endian
    // at odd ones.
    if (window[k] == 0) ++(k % 2 ? odd : even);
  }
  // A single NUL is enough to decide for UTF-16 before any reading is scored, and equal counts go
  // to big-endian.
  if (even + odd > 0) return even >= odd ? encoding_kind::utf_16be : encoding_kind::utf_16le;
  // The window may have begun at an ESC or SI with no high byte near it. SI is searched for in the
  // whole sample, so one far beyond the window still counts.
  if (high == 0) return has("\x0F") ? encoding_kind::iso_2022_jp : encoding_kind::ascii;
  const std::int64_t S = reference_sjis(window), E = reference_euc(window),
                     U = reference_utf8(window);
  // Line breaks and charset names are consulted only when all three scores are equal; a tie
  // between two is settled by the comparisons at the end.
  if (S == E && E == U) {
    // One CR LF or LF CR anywhere outweighs every lone LF, so a mixed text goes to Shift_JIS.
    if (has("\n"))
      return has("\r\n") || has("\n\r") ? encoding_kind::shift_jis : encoding_kind::euc_jp;
    if (has("\r")) return encoding_kind::shift_jis;
    const auto first = [&](std::initializer_list<const char*> names) {
      std::size_t at = std::string::npos;
      // npos is the largest value of its type, so a name that does not occur cannot win the
      // minimum.
      for (const char* n : names) at = std::min(at, s.find(n));
      return at;
    };
    const std::size_t none = std::string::npos;
    const std::size_t u = s.find("UTF-8");
    const std::size_t j =
        first({"Shift_JIS", "shift_jis", "sjis", "Shift-JIS", "shift-jis", "SJIS"});
    const std::size_t c = first({"EUC", "euc"});
    // The name that occurs first decides. Absent names stand at npos, hence the tests for none
    // before positions are compared.
    if (u != none && (j == none || u < j) && (c == none || u < c)) return encoding_kind::utf_8;
    if (j != none && (c == none || j < c)) return encoding_kind::shift_jis;
    if (c != none) return encoding_kind::euc_jp;
    return encoding_kind::shift_jis;
  }
  // A tie between Shift_JIS and EUC-JP falls through to EUC-JP, and UTF-8 must score strictly
  // higher than the better of the two to win.
  if (E < S) return U > S ? encoding_kind::utf_8 : encoding_kind::shift_jis;
  return U > E ? encoding_kind::utf_8 : encoding_kind::euc_jp;
}

// Random inputs built from the pieces the rules look at.
std::string random_input(std::mt19937& rng) {
  // The fragments hold whole and cut escape sequences, marks, line breaks, charset names in
  // accepted and unaccepted spellings, and the tie character, since plain random bytes would
  // seldom form them.
  static const std::vector<std::string> pieces = {
      "a",        "hello ",       "\n",       "\r",        "\r\n",         "\n\r",
      "\0"s,      "\0\0"s,        "\x0F",     "\x0E",      "\x1B",         "\x1B$",
      "\x1B$B",   "\x1B(I",       "\x1B$(D",  "\x1B(B",    "$B",           "UTF-8",
      "utf-8",    "sjis",         "SJIS",     "Shift_JIS", "shift-jis",    "EUC",
      "euc",      "\xEF\xBB\xBF", "\xFE\xFF", "\xFF\xFE",  "\xEB\x80\x80", "\x82\xA0",
      "\xA4\xA2", "\xE3\x81\x82", "\x81\x40", "\xA1\xA1",  "\x8F\xA1\xA1", "\x8E\xB1",
      "\xDD\xB5", "\xFD",         "\xFF",     "\x80",
  };
  const auto& list = frequency_weights;
  std::uniform_int_distribution<int> kind(0, 9), piece(0, static_cast<int>(pieces.size()) - 1);
  std::uniform_int_distribution<int> byte(0, 255), listed(0, static_cast<int>(list.size()) - 1);
  std::uniform_int_distribution<int> count(0, 24);
  // May stay empty when no fragment is drawn, which is how the answer for empty input is reached.
  std::string s;
  // Sometimes a long ASCII run first, to move the window about.
  if (kind(rng) == 0) s.append(std::uniform_int_distribution<int>(0, 300)(rng), 'x');
  // Draws 0 to 96 fragments in steps of 4. About three in ten are fixed pieces, four in ten listed
  // characters in one of the three encodings, and the rest random bytes or printable ASCII.
  for (int n = count(rng) * 4; n > 0; --n) {
    switch (kind(rng)) {
      case 0:
      case 1:
      case 2:
        s += pieces[piece(rng)];
        break;
      case 3:
        s += static_cast<char>(byte(rng));
        break;
      case 4:
      case 5: {
        // A listed character in Shift_JIS.
        const std::uint16_t code = list[listed(rng)].cp932_code;
        // Half-width katakana have one-byte codes and must not get a zero lead byte, which would
        // put a NUL into the input.
        if (code > 0xFF) s += static_cast<char>(code >> 8);
        s += static_cast<char>(code & 0xFF);
        break;
      }
      case 6: {
        // A listed character in UTF-8: three bytes, as all but Greek and Cyrillic take (those
        // come out as overlong three-byte forms, which the reading accepts).
        const char32_t c = list[listed(rng)].code_point;
        // For U+03B1 this gives E0 8E B1, which the UTF-8 reading turns back into 0x03B1 and so
        // finds in the list.
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
        break;
      }
      case 7: {
        // A listed character in EUC-JP.
        const std::uint32_t code = testing_support::euc_code_of(list[listed(rng)].cp932_code);
        // Two bytes are right for every listed code, because half-width katakana carry the SS2
        // prefix: 0xB1 becomes 0x8EB1.
        s += static_cast<char>(code >> 8);
        s += static_cast<char>(code & 0xFF);
        break;
      }
      default:
        s += static_cast<char>(std::uniform_int_distribution<int>(0x20, 0x7E)(rng));
        break;
    }
  }
  return s;
}

TEST(detect_encoding, agrees_with_a_reference_on_random_inputs) {
  // The fixed seed makes a failing round repeatable with the same standard library; the
  // distributions may give other values with another one.
  std::mt19937 rng(20070315);
  std::map<encoding_kind, int> seen;
  for (int round = 0; round < 40000; ++round) {
    const std::string input = random_input(rng);
    // One round in five gets a limit of 0 to 64, which cuts marks, sequences and characters at
    // arbitrary places. The others use 8192, more than the longest input that can be built.
    const std::uint32_t limit =
        round % 5 == 0 ? std::uniform_int_distribution<std::uint32_t>(0, 64)(rng) : 8192;
    const encoding_kind expected = reference_detect(input, limit);
    // Counts the reference's answers, so that the check after the loop fails if a change to the
    // generator leaves one of the ten encodings untried.
    ++seen[expected];
    ASSERT_EQ(name_of(detect_encoding(input, limit)), name_of(expected))
        << "round " << round << ", limit " << limit;
  }
  // The inputs reach every answer.
  EXPECT_EQ(seen.size(), 10u);
}

}  // namespace
}  // namespace kelvra
