#include "search_form.h"

#include <unicode/unorm2.h>

#include <new>
#include <stdexcept>

namespace kelvra::archive {

namespace {

const UNormalizer2* nfkc_casefold() {
  static const UNormalizer2* const normalizer = [] {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* n = unorm2_getNFKCCasefoldInstance(&status);
    if (U_FAILURE(status)) throw std::runtime_error("ICU has no NFKC_Casefold data");
    return n;
  }();
  return normalizer;
}

// Appends the NFKC_Casefold form of text to out.
void append_normalized(utf16_view text, utf16_text& out) {
  if (text.empty()) return;
  const std::size_t at = out.size();
  // NFKC_Casefold rarely grows a text by more than a few units a character; try twice as many
  // first, then exactly what ICU asks for.
  std::size_t room = text.size() * 2 + 8;
  for (;;) {
    out.resize(at + room);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        unorm2_normalize(nfkc_casefold(), text.data(), static_cast<int32_t>(text.size()),
                         out.data() + at, static_cast<int32_t>(room), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      room = static_cast<std::size_t>(length);
      continue;
    }
    if (status == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
    if (U_FAILURE(status)) throw std::runtime_error("ICU could not normalise a text");
    out.resize(at + static_cast<std::size_t>(length));
    return;
  }
}

// Replaces in place every run of white space that holds an LF by one space. source_begin and
// source_end, when given, follow the units.
void fold_line_breaks(utf16_text& text, std::vector<std::size_t>* source_begin,
                      std::vector<std::size_t>* source_end) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (!is_white_space(text[i])) {
      if (source_begin != nullptr) {
        (*source_begin)[out] = (*source_begin)[i];
        (*source_end)[out] = (*source_end)[i];
      }
      text[out++] = text[i++];
      continue;
    }
    std::size_t run_end = i;
    bool line_break = false;
    while (run_end < text.size() && is_white_space(text[run_end])) {
      line_break = line_break || text[run_end] == u'\n';
      ++run_end;
    }
    if (line_break) {
      if (source_begin != nullptr) {
        (*source_begin)[out] = (*source_begin)[i];
        (*source_end)[out] = (*source_end)[run_end - 1];
      }
      text[out++] = u' ';
    } else {
      for (std::size_t k = i; k < run_end; ++k) {
        if (source_begin != nullptr) {
          (*source_begin)[out] = (*source_begin)[k];
          (*source_end)[out] = (*source_end)[k];
        }
        text[out++] = text[k];
      }
    }
    i = run_end;
  }
  text.resize(out);
  if (source_begin != nullptr) {
    source_begin->resize(out);
    source_end->resize(out);
  }
}

}  // namespace

utf16_text search_form(utf16_view text) {
  utf16_text out;
  append_normalized(text, out);
  fold_line_breaks(out, nullptr, nullptr);
  return out;
}

mapped_search_form search_form_with_sources(utf16_view source) {
  mapped_search_form form;
  // Normalisation never looks across a boundary (a character that starts a segment whatever
  // stands before it), so each segment is normalised alone and its units come from all of it.
  std::size_t segment = 0;
  auto finish_segment = [&](std::size_t end) {
    if (end == segment) return;
    append_normalized(source.substr(segment, end - segment), form.text);
    form.source_begin.resize(form.text.size(), segment);
    form.source_end.resize(form.text.size(), end);
    segment = end;
  };
  for (std::size_t i = 0; i < source.size();) {
    char32_t c = source[i];
    std::size_t length = 1;
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < source.size() && source[i + 1] >= 0xDC00 &&
        source[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (source[i + 1] - 0xDC00);
      length = 2;
    }
    if (i > segment && unorm2_hasBoundaryBefore(nfkc_casefold(), static_cast<UChar32>(c))) {
      finish_segment(i);
    }
    i += length;
  }
  finish_segment(source.size());
  fold_line_breaks(form.text, &form.source_begin, &form.source_end);
  return form;
}

}  // namespace kelvra::archive
