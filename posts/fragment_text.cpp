#include "fragment_text.h"

namespace kelvra {

namespace {

constexpr char16_t replacement_character = 0xFFFD;

bool is_ascii_letter(char16_t c) noexcept {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

char16_t ascii_lower(char16_t c) noexcept { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; }

// The length of the tag at the start of text ("<" up to its ">", quoted attribute values
// skipped), or 0 when text starts no tag: "<" must be followed by a letter, "/" or "!", and
// the tag must close before the next "<". 2ch's own tags hold no "<" (what people write is
// stored as &lt;), so a "<" inside one means the first never was a tag; stopping there also
// keeps the scans of all the "<" in a text from covering any unit twice.
std::size_t tag_length(utf16_view text) noexcept {
  if (text.size() < 2 || !(is_ascii_letter(text[1]) || text[1] == u'/' || text[1] == u'!'))
    return 0;
  char16_t quote = 0;
  for (std::size_t k = 1; k < text.size(); ++k) {
    const char16_t c = text[k];
    if (c == u'<') return 0;
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'>') {
      return k + 1;
    }
  }
  return 0;
}

// Whether the tag (with its "<" and ">") is a line break: the name "br" in any case, followed
// by the end of the tag, a space or "/".
bool is_line_break(utf16_view tag) noexcept {
  if (tag.size() < 4 || ascii_lower(tag[1]) != u'b' || ascii_lower(tag[2]) != u'r') return false;
  const char16_t after = tag[3];
  return after == u'>' || after == u'/' || after == u' ' || after == u'\t' || after == u'\n';
}

int digit_value(char16_t c, int base) noexcept {
  int value = -1;
  if (c >= u'0' && c <= u'9')
    value = c - u'0';
  else if (c >= u'a' && c <= u'f')
    value = c - u'a' + 10;
  else if (c >= u'A' && c <= u'F')
    value = c - u'A' + 10;
  return value < base ? value : -1;
}

struct reference {
  std::size_t length = 0;  // of the reference, "&" to ";"; 0 when text starts none
  char32_t character = 0;
};

// The numeric reference at the start of text ("&#" digits ";" or "&#x" hex digits ";").
reference numeric_reference(utf16_view text) noexcept {
  std::size_t k = 2;
  int base = 10;
  if (k < text.size() && (text[k] == u'x' || text[k] == u'X')) {
    base = 16;
    ++k;
  }
  const std::size_t digits_start = k;
  char32_t value = 0;
  for (; k < text.size() && digit_value(text[k], base) >= 0; ++k) {
    // Saturates above the last code point, so that no number of digits overflows.
    value = value > 0x10FFFF ? value : value * base + digit_value(text[k], base);
  }
  if (k == digits_start || k >= text.size() || text[k] != u';') return {};
  const bool names_character =
      value != 0 && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
  return {k + 1, names_character ? value : replacement_character};
}

// The reference at the start of text (which starts with "&"), of those 2ch writes.
reference reference_at(utf16_view text) noexcept {
  struct named {
    utf16_view name;
    char16_t character;
  };
  static constexpr named named_references[] = {
      {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&amp;", u'&'}, {u"&quot;", u'"'}};
  if (text.size() > 1 && text[1] == u'#') return numeric_reference(text);
  for (const named& n : named_references) {
    if (text.substr(0, n.name.size()) == n.name) return {n.name.size(), n.character};
  }
  return {};
}

void append_code_point(char32_t c, utf16_text& out) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  }
}

// Where the first "<" or "&" of text is, or npos: a plain scan, several times faster than
// find_first_of, which looks each unit up in the set of two.
std::size_t find_markup(utf16_view text) noexcept {
  const char16_t* const start = text.data();
  const char16_t* const end = start + text.size();
  for (const char16_t* at = start; at != end; ++at) {
    if (*at == u'<' || *at == u'&') return static_cast<std::size_t>(at - start);
  }
  return utf16_view::npos;
}

}  // namespace

utf16_text fragment_text(utf16_view fragment) {
  utf16_text text;
  text.reserve(fragment.size());
  append_fragment_text(fragment, text);
  return text;
}

void append_fragment_text(utf16_view fragment, utf16_text& text) {
  while (!fragment.empty()) {
    const std::size_t special = find_markup(fragment);
    text.append(fragment.substr(0, special));
    if (special == utf16_view::npos) break;
    fragment.remove_prefix(special);
    if (fragment[0] == u'<') {
      const std::size_t tag = tag_length(fragment);
      if (tag == 0) {
        // A "<" that starts no tag is text.
        text += u'<';
        fragment.remove_prefix(1);
        continue;
      }
      if (is_line_break(fragment.substr(0, tag))) text += u'\n';
      fragment.remove_prefix(tag);
      continue;
    }
    const reference r = reference_at(fragment);
    if (r.length == 0) {
      // An "&" that starts no reference of ours is text.
      text += u'&';
      fragment.remove_prefix(1);
      continue;
    }
    append_code_point(r.character, text);
    fragment.remove_prefix(r.length);
  }
}

}  // namespace kelvra
