#include "html_document.h"

#include <algorithm>
#include <string>

#include "thread_stylesheet.h"
#include "fragment_text.h"
#include "post_date.h"
#include "post_quotes.h"
#include "thread_posts.h"
#include "thread_title.h"
#include "utf8_encode.h"

namespace kelvra::cli {

namespace {

// The document's bytes on their way to the sink: handed on whenever a piece is full.
class document_writer {
 public:
  explicit document_writer(const document_sink& sink) : sink_(sink) {
    bytes_.reserve(document_piece_size + 1024);
  }

  byte_text& bytes() noexcept { return bytes_; }

  void hand_on_if_full() {
    if (bytes_.size() >= document_piece_size) hand_on();
  }

  void hand_on() {
    if (bytes_.empty()) return;
    sink_(bytes_);
    bytes_.clear();
  }

 private:
  const document_sink& sink_;
  byte_text bytes_;
};

enum class line_breaks { as_br, as_space };

// The units of text escaped in one go: a piece of output at most six times as long.
constexpr std::size_t escape_slice = 8 * 1024;

// Appends text as HTML character data: the characters of markup as references, each LF as
// <br> (or a space, inside <title>), other control characters but the tab as spaces, which
// HTML does not allow.
void append_html_slice(utf16_view text, line_breaks breaks, byte_text& out) {
  std::size_t run = 0;  // start of the units not yet written
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char16_t c = text[k];
    const char* replacement = nullptr;
    switch (c) {
      case u'&':
        replacement = "&amp;";
        break;
      case u'<':
        replacement = "&lt;";
        break;
      case u'>':
        replacement = "&gt;";
        break;
      case u'"':
        replacement = "&quot;";
        break;
      case u'\'':
        replacement = "&#39;";
        break;
      case u'\t':
        break;
      case u'\n':
        replacement = breaks == line_breaks::as_br ? "<br>\n" : " ";
        break;
      default:
        if (c < 0x20 || c == 0x7F) replacement = " ";
    }
    if (replacement == nullptr) continue;
    append_utf8(text.substr(run, k - run), out);
    out += replacement;
    run = k + 1;
  }
  append_utf8(text.substr(run), out);
}

// append_html_slice over text of any length, a slice at a time, handing each piece on.
void append_html_text(utf16_view text, line_breaks breaks, document_writer& out) {
  while (!text.empty()) {
    std::size_t slice = std::min(text.size(), escape_slice);
    // A surrogate pair stays whole, or each half would become U+FFFD.
    if (slice < text.size() && text[slice - 1] >= 0xD800 && text[slice - 1] <= 0xDBFF) ++slice;
    append_html_slice(text.substr(0, slice), breaks, out.bytes());
    out.hand_on_if_full();
    text.remove_prefix(slice);
  }
}

void append_field(const char* element, const char* css_class, utf16_view field,
                  document_writer& out) {
  byte_text& bytes = out.bytes();
  bytes += '<';
  bytes += element;
  bytes += " class=\"";
  bytes += css_class;
  bytes += "\">";
  append_html_text(fragment_text(field), line_breaks::as_br, out);
  out.bytes() += "</";
  out.bytes() += element;
  out.bytes() += '>';
}

// The message as text in which each quote of a post of the log links to that post.
void append_message(utf16_view field, const post_numbers& numbers, document_writer& out) {
  out.bytes() += "<p class=\"message\">";
  const utf16_text text = fragment_text(field);
  post_quote_reader quotes(text);
  std::size_t written = 0;
  for (post_quote q; quotes.next(q);) {
    if (!numbers.contains(q.number)) continue;
    append_html_text(utf16_view(text).substr(written, q.offset - written), line_breaks::as_br, out);
    out.bytes() += "<a href=\"#";
    append_post_id(q.number, out.bytes());
    out.bytes() += "\">";
    append_html_text(utf16_view(text).substr(q.offset, q.length), line_breaks::as_br, out);
    out.bytes() += "</a>";
    written = q.offset + q.length;
  }
  append_html_text(utf16_view(text).substr(written), line_breaks::as_br, out);
  out.bytes() += "</p>";
}

void append_post(const post& p, post_ids& ids, const post_numbers& numbers, document_writer& out) {
  out.bytes() += "<div class=\"post\" id=\"";
  ids.append_next(p.number, out.bytes());
  out.bytes() += "\">\n<p class=\"head\"><span class=\"number\">";
  out.bytes() += std::to_string(p.number);
  out.bytes() += "</span> ";
  append_field("span", "name", p.name, out);
  out.bytes() += ' ';
  append_field("span", "mail", p.mail, out);
  out.bytes() += ' ';
  out.bytes() += "<span class=\"date\">";
  append_html_text(post_date_text(p), line_breaks::as_br, out);
  out.bytes() += "</span></p>\n";
  append_message(p.message, numbers, out);
  out.bytes() += '\n';
  // The first post's title field is the thread's title, given above; any other is kept.
  if (!p.first && !p.title.empty()) {
    append_field("p", "title", p.title, out);
    out.bytes() += '\n';
  }
  out.bytes() += "</div>\n";
  out.hand_on_if_full();
}

}  // namespace

thread_log_html::thread_log_html(const thread_log& log)
    : log_(log),
      title_(display_title(thread_title_field(log.content(), log.title()))),
      numbers_(log.content()) {}

void thread_log_html::write(const document_sink& sink) const {
  document_writer out(sink);
  out.bytes() += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>";
  append_html_text(title_, line_breaks::as_space, out);
  out.bytes() += "</title>\n<meta name=\"viewport\" content=\"width=device-width\">\n<style>\n";
  out.bytes() += thread_stylesheet;
  out.bytes() += "</style>\n</head>\n<body>\n<h1>";
  append_html_text(title_, line_breaks::as_space, out);
  out.bytes() += "</h1>\n";
  post_ids ids(numbers_);
  post_reader posts(log_.content());
  for (post p; posts.next(p);) append_post(p, ids, numbers_, out);
  out.bytes() += "</body>\n</html>\n";
  out.hand_on();
}

}  // namespace kelvra::cli
