// A thread log's posts and its HTML document on arbitrary text. The input is the decoded text
// of a log: from its second byte on, each byte one unit (markup and references dense) when
// the first byte is even, little-endian pairs of bytes (every unit, unpaired surrogates
// included) when it is odd.
//
// Every field's plain text is no longer than its fragment; the reader gives every line that
// is not empty as a post, in order, in both layouts (2ch's and したらば's). The document of an accepted log is well-formed UTF-8, the
// same bytes every time it is made, handed on in bounded pieces, and holds no markup but the
// writer's own: every "<" starts one of its tags (its quote links included), every "&" one of
// its references, and no ">" stands outside a tag; every post's id is its own, and every link
// names one of them.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "fragment_text.h"
#include "fuzz_check.h"
#include "html_document.h"
#include "thread_log.h"
#include "thread_posts.h"

namespace {

using kelvra::byte_text;
using kelvra::byte_view;
using kelvra::utf16_text;
using kelvra::utf16_view;
using kelvra::fuzzing::require;

utf16_text text_of_input(const std::uint8_t* data, std::size_t size) {
  utf16_text text;
  if (data[0] % 2 == 0) {
    for (std::size_t k = 1; k < size; ++k) text += static_cast<char16_t>(data[k]);
  } else {
    for (std::size_t k = 1; k + 1 < size; k += 2)
      text += static_cast<char16_t>(data[k] | data[k + 1] << 8);
  }
  return text;
}

void check_posts(utf16_view text) {
  kelvra::post_reader reader(text);
  const bool numbered_by_line = reader.format() == kelvra::log_format::two_channel;
  std::size_t lines = 0, last_number = 0;
  for (kelvra::post p; reader.next(p);) {
    require(!numbered_by_line || p.number > last_number,
            "a 2ch log's posts are numbered by their lines");
    require(p.first == (lines == 0), "the first post is marked first");
    last_number = p.number;
    ++lines;
    for (const utf16_view field : {p.name, p.mail, p.date, p.message, p.title, p.id}) {
      require(kelvra::fragment_text(field).size() <= field.size(),
              "a field's text is no longer than its fragment");
    }
  }
  std::size_t expected = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find(u'\n', start);
    if (end == utf16_view::npos) end = text.size();
    const utf16_view line = text.substr(start, end - start);
    if (!line.empty() && line != u"\r") ++expected;
    start = end + 1;
  }
  require(lines == expected, "every line that is not empty is a post");
}

// Whether text is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool is_utf8(byte_view text) {
  for (std::size_t k = 0; k < text.size();) {
    const unsigned lead = static_cast<unsigned char>(text[k]);
    std::size_t length = lead < 0x80         ? 1
                         : lead >> 5 == 0x6  ? 2
                         : lead >> 4 == 0xE  ? 3
                         : lead >> 3 == 0x1E ? 4
                                             : 0;
    if (length == 0 || k + length > text.size()) return false;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t j = 1; j < length; ++j) {
      const unsigned byte = static_cast<unsigned char>(text[k + j]);
      if (byte >> 6 != 0x2) return false;
      c = c << 6 | (byte & 0x3F);
    }
    constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    k += length;
  }
  return true;
}

// The writer's tags, a post's number in them written as N.
constexpr std::string_view own_tags[] = {
    "<!DOCTYPE html>",
    "<html>",
    "</html>",
    "<head>",
    "</head>",
    "<meta charset=\"utf-8\">",
    "<meta name=\"viewport\" content=\"width=device-width\">",
    "<style>",
    "</style>",
    "<title>",
    "</title>",
    "<body>",
    "</body>",
    "<h1>",
    "</h1>",
    "<br>",
    "<div class=\"post\" id=\"pN\">",
    "<div class=\"post\" id=\"pN-N\">",
    "</div>",
    "<p class=\"head\">",
    "<p class=\"message\">",
    "<p class=\"title\">",
    "</p>",
    "<span class=\"number\">",
    "<span class=\"name\">",
    "<span class=\"mail\">",
    "<span class=\"date\">",
    "</span>",
    "<a href=\"#pN\">",
    "</a>",
};
constexpr std::string_view own_references[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&#39;"};

bool is_own_tag(std::string_view tag) {
  std::string shape;
  for (std::size_t k = 0; k < tag.size(); ++k) {
    if (tag[k] >= '0' && tag[k] <= '9') {
      if (k == 0 || tag[k - 1] < '0' || tag[k - 1] > '9') shape += 'N';
    } else {
      shape += tag[k];
    }
  }
  for (const std::string_view own : own_tags) {
    if (tag == own || shape == own) return true;
  }
  return false;
}

// What follows prefix in tag up to the next quote, or nothing when tag does not start so.
std::string_view attribute_after(std::string_view tag, std::string_view prefix) {
  if (!tag.starts_with(prefix)) return {};
  tag.remove_prefix(prefix.size());
  return tag.substr(0, tag.find('"'));
}

void check_markup(byte_view document) {
  std::set<std::string_view> ids, links;
  for (std::size_t k = 0; k < document.size(); ++k) {
    const char c = document[k];
    if (c == '<') {
      const std::size_t end = document.find('>', k);
      const std::string_view tag = document.substr(k, end - k + 1);
      require(end != byte_view::npos && is_own_tag(tag), "every < starts one of the writer's tags");
      if (const auto id = attribute_after(tag, "<div class=\"post\" id=\""); !id.empty())
        require(ids.insert(id).second, "every id is the document's only one");
      if (const auto link = attribute_after(tag, "<a href=\"#"); !link.empty()) links.insert(link);
      k = end;
    } else if (c == '&') {
      bool own = false;
      for (const std::string_view reference : own_references)
        own = own || document.substr(k).starts_with(reference);
      require(own, "every & starts one of the writer's references");
    } else {
      require(c != '>', "no > stands outside a tag");
    }
  }
  for (const std::string_view link : links)
    require(ids.contains(link), "every link names a post of the document");
}

void check_document(const kelvra::thread_log& log) {
  byte_text document, again, afresh;
  const kelvra::cli::thread_log_html html(log);
  html.write([&](byte_view piece) {
    require(!piece.empty() && piece.size() <= 2 * kelvra::cli::document_piece_size,
            "the pieces are bounded");
    document += piece;
  });
  html.write([&](byte_view piece) { again += piece; });
  kelvra::cli::thread_log_html(log).write([&](byte_view piece) { afresh += piece; });
  require(document == again && document == afresh, "the same log gives the same document");
  require(is_utf8(document), "the document is well-formed UTF-8");
  check_markup(document);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  kelvra::thread_log log;
  log.kind = kelvra::encoding_kind::shift_jis;
  log.text = text_of_input(data, size);
  kelvra::lay_out_text(log.text, log);
  check_posts(log.content());
  if (log.refusal == kelvra::thread_log_refusal::none) check_document(log);
  return 0;
}
