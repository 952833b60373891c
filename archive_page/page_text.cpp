/*
 * Escapes text for HTML, percent-encodes it for addresses, and counts the code points of UTF-8
 * while checking its form. The functions are independent, and the two writers append to the
 * caller's string, keeping what it holds.
 */
#include "page_text.h"

namespace kelvra::archive_page {

void append_html(std::string_view text, std::string& out, bool line_breaks) {
  // Unchanged bytes are copied in runs. For "a<b", the "<" writes "a" and its reference and sets
  // run to 2; the append after the loop writes "b".
  std::size_t run = 0;  // start of the bytes not yet written
  for (std::size_t k = 0; k < text.size(); ++k) {
    const auto c = static_cast<unsigned char>(text[k]);
    const char* replacement = nullptr;
    switch (c) {
      case '&':
        replacement = "&amp;";
        break;
      case '<':
        replacement = "&lt;";
        break;
      case '>':
        replacement = "&gt;";
        break;
      case '"':
        replacement = "&quot;";
        break;
      case '\'':
        replacement = "&#39;";
        break;
      // Its own case keeps the tab out of the default branch, which would turn it into a space.
      case '\t':
        break;
      case '\n':
        replacement = line_breaks ? "<br>\n" : " ";
        break;
      default:
        // Bytes from 0x80 up pass unchanged, so multi-byte characters stay whole.
        if (c < 0x20 || c == 0x7F) replacement = " ";
    }
    if (replacement == nullptr) continue;
    out.append(text.substr(run, k - run));
    out += replacement;
    run = k + 1;
  }
  out.append(text.substr(run));
}

void append_url_component(std::string_view text, std::string& out) {
  constexpr char hex[] = "0123456789ABCDEF";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += ch;
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0xF];
    }
  }
}

std::size_t utf8_length(std::string_view text) noexcept {
  std::size_t count = 0;
  // count rises in the loop header, so the continue for ASCII counts as well.
  for (std::size_t k = 0; k < text.size(); ++count) {
    const auto lead = static_cast<unsigned char>(text[k]);
    std::size_t trail = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the byte after the lead
    if (lead < 0x80) {
      ++k;
      continue;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
      trail = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      trail = 2;
      if (lead == 0xE0) low = 0xA0;   // below is an overlong form
      if (lead == 0xED) high = 0x9F;  // above are the surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      trail = 3;
      if (lead == 0xF0) low = 0x90;   // below is an overlong form
      if (lead == 0xF4) high = 0x8F;  // above is past U+10FFFF
    } else {
      return not_utf8;  // a trail byte, an overlong lead (C0, C1) or past U+10FFFF
    }
    // The bytes left include the lead, so they must outnumber the trail: E3 81 at the end leaves 2
    // with a trail of 2 and is refused.
    if (text.size() - k <= trail) return not_utf8;
    for (std::size_t t = 1; t <= trail; ++t) {
      const auto b = static_cast<unsigned char>(text[k + t]);
      // The narrowed range holds for the first trail byte alone.
      if (b < (t == 1 ? low : 0x80) || b > (t == 1 ? high : 0xBF)) return not_utf8;
    }
    k += trail + 1;
  }
  return count;
}

}  // namespace kelvra::archive_page
