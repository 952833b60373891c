#pragma once
// Splits a script (after replacement) into tokens. Tokens are separated by white space; "=" and
// a quote also end a bare word. A quoted text runs from one single quote to the next, where a
// doubled quote stands for one quote and anything else (line ends too) is taken as it is. The
// bare words "{" and "}" are braces; a bare word may also be one {braced} text (a GUID), but
// holds no other brace.
#include <cstddef>
#include <string>
#include <string_view>

#include "script_result.h"

namespace kelvra {

enum class script_token_kind { bare_word, quoted_text, open_brace, close_brace, equals, end };

struct script_token {
  script_token_kind kind = script_token_kind::end;
  std::u16string text;  // the word, or the quoted text with its quotes undoubled
  std::size_t line = 1;
};

class registry_script_tokenizer {
 public:
  explicit registry_script_tokenizer(std::u16string_view text) noexcept : text_(text) {}

  // Reads the next token into token (kind end at the end of the text). May throw bad_alloc.
  script_result next(script_token& token);

 private:
  std::u16string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
};

}  // namespace kelvra
