#include "registry_script_tokenizer.h"

namespace kelvra {
namespace {

// U+0000 counts as white space between tokens, so a terminator after the text changes nothing.
constexpr bool is_space(char16_t c) noexcept {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f' ||
         c == u'\0';
}

constexpr bool ends_bare_word(char16_t c) noexcept {
  return is_space(c) || c == u'=' || c == u'\'';
}

// A brace in a bare word is allowed only as the whole word "{" or "}", or around a whole
// {braced} text with no brace inside.
constexpr bool braces_well_placed(std::u16string_view word) noexcept {
  const std::size_t first = word.find_first_of(u"{}");
  if (first == std::u16string_view::npos) return true;
  if (word.size() == 1) return true;
  return word.front() == u'{' && word.back() == u'}' &&
         word.substr(1, word.size() - 2).find_first_of(u"{}") == std::u16string_view::npos;
}

}  // namespace

script_result registry_script_tokenizer::next(script_token& token) {
  while (pos_ < text_.size() && is_space(text_[pos_])) {
    if (text_[pos_] == u'\n') ++line_;
    ++pos_;
  }
  token.line = line_;
  token.text.clear();
  if (pos_ == text_.size()) {
    token.kind = script_token_kind::end;
    return {};
  }

  const char16_t c = text_[pos_];
  if (c == u'=') {
    token.kind = script_token_kind::equals;
    ++pos_;
    return {};
  }
  if (c == u'\'') {
    token.kind = script_token_kind::quoted_text;
    for (++pos_;; ++pos_) {
      if (pos_ == text_.size()) return text_fault(script_fault::unclosed_quote, token.line);
      const char16_t q = text_[pos_];
      if (q == u'\'') {
        // A doubled quote is one quote of the text; a single one closes it.
        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == u'\'') {
          token.text.push_back(u'\'');
          ++pos_;
          continue;
        }
        ++pos_;
        return {};
      }
      if (q == u'\0') return text_fault(script_fault::nul_in_quoted_text, line_);
      if (q == u'\n') ++line_;
      token.text.push_back(q);
    }
  }

  const std::size_t start = pos_;
  while (pos_ < text_.size() && !ends_bare_word(text_[pos_])) ++pos_;
  const std::u16string_view word = text_.substr(start, pos_ - start);
  if (!braces_well_placed(word)) return text_fault(script_fault::stray_brace, token.line);
  if (word == u"{") {
    token.kind = script_token_kind::open_brace;
  } else if (word == u"}") {
    token.kind = script_token_kind::close_brace;
  } else {
    token.kind = script_token_kind::bare_word;
    token.text.assign(word);
  }
  return {};
}

}  // namespace kelvra
