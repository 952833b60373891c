#include "html_document.h"

#include <string>

#include "fragment_text.h"
#include "thread_posts.h"
#include "thread_title.h"
#include "utf8_encode.h"

namespace kelvra::cli {

namespace {

enum class line_breaks { as_br, as_space };

// Appends text as HTML character data: the characters of markup as references, each LF as
// <br> (or a space, inside <title>), other control characters but the tab as spaces, which
// HTML does not allow.
void append_html_text(utf16_view text, line_breaks breaks, byte_text& out) {
  std::size_t run = 0;  // start of the units not yet written
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char16_t c = text[k];
    const char* replacement = nullptr;
    switch (c) {
      case u'&': replacement = "&amp;"; break;
      case u'<': replacement = "&lt;"; break;
      case u'>': replacement = "&gt;"; break;
      case u'"': replacement = "&quot;"; break;
      case u'\'': replacement = "&#39;"; break;
      case u'\t': break;
      case u'\n': replacement = breaks == line_breaks::as_br ? "<br>\n" : " "; break;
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

void append_field(const char* element, const char* css_class, utf16_view field, byte_text& out) {
  out += '<';
  out += element;
  out += " class=\"";
  out += css_class;
  out += "\">";
  append_html_text(fragment_text(field), line_breaks::as_br, out);
  out += "</";
  out += element;
  out += '>';
}

void append_post(const post& p, byte_text& out) {
  const std::string number = std::to_string(p.number);
  out += "<div class=\"post\" id=\"p" + number + "\">\n";
  out += "<p class=\"head\"><span class=\"number\">" + number + "</span> ";
  append_field("span", "name", p.name, out);
  out += ' ';
  append_field("span", "mail", p.mail, out);
  out += ' ';
  append_field("span", "date", p.date, out);
  out += "</p>\n";
  append_field("p", "message", p.message, out);
  out += '\n';
  // The first post's title field is the thread's title, given above; any other is kept.
  if (p.number != 1 && !p.title.empty()) {
    append_field("p", "title", p.title, out);
    out += '\n';
  }
  out += "</div>\n";
}

}  // namespace

byte_text thread_log_html(const thread_log& log) {
  const utf16_text title = display_title(log.title());
  byte_text out;
  out.reserve(log.content().size() * 3 + 1024);
  out += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>";
  append_html_text(title, line_breaks::as_space, out);
  out += "</title>\n</head>\n<body>\n<h1>";
  append_html_text(title, line_breaks::as_space, out);
  out += "</h1>\n";
  for (const post& p : split_posts(log.content())) append_post(p, out);
  out += "</body>\n</html>\n";
  return out;
}

}  // namespace kelvra::cli
