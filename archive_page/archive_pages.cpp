#include "archive_pages.h"

#include <map>

#include "html_text.h"
#include "post_quotes.h"
#include "thread_stylesheet.h"
#include "utf8_encode.h"
#include "utf8_text.h"

namespace kelvra::archive_page {

namespace {

// What the pages add to a thread's look: the form, results, marks, pop-ups, focus.
constexpr char page_stylesheet[] =
    "nav{margin:.8em 0}nav a{margin-right:1em}\n"
    "form{margin:.8em 0}input[name=q]{width:70%;font-size:1em}\n"
    ".help{font-size:.85em;color:#555}\n"
    ".result{margin:0 0 1em}.snippet{margin:.2em 0 0 1.5em}\n"
    "mark{background:#fe6;color:inherit}\n"
    ".replies,.same-id{font-size:.85em;color:#555;margin:.2em 0 0 1.5em}\n"
    "a:focus{outline:2px solid #1a4fb4}\n"
    ".popup{position:absolute;z-index:1;max-width:40em;background:#fff;border:1px solid #999;"
    "padding:.3em .6em;box-shadow:2px 2px 6px #0004}\n"
    ".post:target{background:#eef4ff}\n";

// The quote pop-ups: a quote link's post shown beside it while the pointer is on it or it has
// the focus (>>N, as 2ch browsers do); Escape hides it. Without script the link goes to it.
constexpr char popup_script[] =
    "(function(){var shown=null;"
    "function hide(){if(shown){shown.remove();shown=null;}}"
    "function show(e){var a=e.target.closest&&e.target.closest('a.quote');if(!a)return;"
    "var p=document.getElementById(a.getAttribute('href').slice(1));if(!p)return;hide();"
    "shown=p.cloneNode(true);shown.removeAttribute('id');shown.className='post popup';"
    "shown.setAttribute('role','tooltip');var r=a.getBoundingClientRect();"
    "shown.style.left=(window.scrollX+r.left)+'px';shown.style.top=(window.scrollY+r.bottom+4)+'px';"
    "document.body.appendChild(shown);}"
    "document.addEventListener('mouseover',show);document.addEventListener('focusin',show);"
    "document.addEventListener('mouseout',function(e){if(e.target.closest&&e.target.closest('a.quote'))hide();});"
    "document.addEventListener('focusout',hide);"
    "document.addEventListener('keydown',function(e){if(e.key==='Escape')hide();});})();";

class page_writer {
 public:
  page_writer(const page_labels& l, std::string_view title, std::string_view q) : l_(l) {
    out_ = "<!DOCTYPE html>\n<html lang=\"";
    out_ += l.language;
    out_ += "\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
    text(title);
    out_ += "</title>\n<meta name=\"viewport\" content=\"width=device-width\">\n<style>\n";
    out_ += thread_stylesheet;
    out_ += page_stylesheet;
    out_ += "</style>\n</head>\n<body>\n<nav><a href=\"/\">";
    text(l.archive);
    out_ += "</a><a href=\"/boards\">";
    text(l.boards);
    out_ += "</a><a href=\"/days\">";
    text(l.days);
    out_ +=
        "</a></nav>\n<form action=\"/search\" method=\"get\" role=\"search\">"
        "<label for=\"q\">";
    text(l.query);
    out_ += "</label> <input id=\"q\" name=\"q\" type=\"search\" maxlength=\"1000\" value=\"";
    text(q);
    out_ += "\"> <button type=\"submit\">";
    text(l.search);
    out_ += "</button><p class=\"help\">";
    text(l.help);
    out_ += "</p></form>\n<h1>";
    text(title);
    out_ += "</h1>\n";
  }

  void text(std::string_view t) { append_html(out_, t); }
  void raw(std::string_view markup) { out_ += markup; }
  void number(std::size_t n) { out_ += std::to_string(n); }

  // <a href="address">text</a>, both escaped.
  void link(std::string_view address, std::string_view t, const char* css_class = nullptr) {
    out_ += "<a";
    if (css_class != nullptr) {
      out_ += " class=\"";
      out_ += css_class;
      out_ += '"';
    }
    out_ += " href=\"";
    text(address);
    out_ += "\">";
    text(t);
    out_ += "</a>";
  }

  void span(const char* css_class, std::string_view t) {
    out_ += "<span class=\"";
    out_ += css_class;
    out_ += "\">";
    text(t);
    out_ += "</span>";
  }

  // Links to the pages before and after page, of more_address + "page=N".
  void pager(std::size_t page, bool more, std::string_view more_address) {
    if (page <= 1 && !more) return;
    out_ += "<p class=\"pager\">";
    if (page > 1) {
      link(std::string(more_address) + "page=" + std::to_string(page - 1), l_.previous);
      out_ += ' ';
    }
    if (more) link(std::string(more_address) + "page=" + std::to_string(page + 1), l_.next);
    out_ += "</p>\n";
  }

  void results(const archive::found_page& posts) {
    if (posts.posts.empty()) {
      out_ += "<p>";
      text(l_.no_results);
      out_ += "</p>\n";
    }
    for (const archive::found_post& p : posts.posts) {
      out_ += "<div class=\"result\"><p class=\"head\">";
      link("/thread/" + std::to_string(p.thread) + "#p" + std::to_string(p.number),
           p.title.empty() ? p.thread_key : p.title);
      out_ += ' ';
      span("board", p.board);
      out_ += ' ';
      span("number", std::to_string(p.number));
      out_ += ' ';
      span("name", p.name);
      out_ += ' ';
      span("date", p.date);
      if (!p.id.empty()) {
        out_ += ' ';
        link("/id?id=" + url_encoded(p.id), "ID:" + p.id, "id");
      }
      out_ += "</p><p class=\"snippet\">";
      std::size_t at = 0;
      for (const archive::text_mark& m : p.marks) {
        text(std::string_view(p.snippet).substr(at, m.offset - at));
        out_ += "<mark>";
        text(std::string_view(p.snippet).substr(m.offset, m.length));
        out_ += "</mark>";
        at = m.offset + m.length;
      }
      text(std::string_view(p.snippet).substr(at));
      out_ += "</p></div>\n";
    }
  }

  std::string finish(bool script) {
    if (script) {
      out_ += "<script>";
      out_ += popup_script;
      out_ += "</script>\n";
    }
    out_ += "</body>\n</html>\n";
    return std::move(out_);
  }

 private:
  const page_labels& l_;
  std::string out_;
};

// A message's plain text: escaped, line breaks as <br>, each quote of a post the thread holds a
// link to it that pops it up.
void write_message(page_writer& w, std::string_view message,
                   const std::map<std::uint32_t, std::size_t>& numbers) {
  const utf16_text text = archive::utf16_from_stored_utf8(message);
  post_quote_reader quotes(text);
  post_quote q;
  std::size_t at = 0;
  auto plain = [&](std::size_t end) {
    const std::string piece = to_utf8(utf16_view(text).substr(at, end - at));
    std::size_t start = 0;
    for (std::size_t lf = piece.find('\n'); lf != std::string::npos; lf = piece.find('\n', start)) {
      w.text(std::string_view(piece).substr(start, lf - start));
      w.raw("<br>");
      start = lf + 1;
    }
    w.text(std::string_view(piece).substr(start));
  };
  while (quotes.next(q)) {
    if (q.number > UINT32_MAX || !numbers.contains(static_cast<std::uint32_t>(q.number))) continue;
    plain(q.offset);
    w.link("#p" + std::to_string(q.number), to_utf8(utf16_view(text).substr(q.offset, q.length)),
           "quote");
    at = q.offset + q.length;
  }
  plain(text.size());
}

}  // namespace

std::string search_page(const page_labels& l, std::string_view q,
                        const archive::found_page* results, std::size_t page) {
  page_writer w(l, q.empty() ? std::string_view(l.archive) : q, q);
  if (results != nullptr) {
    w.results(*results);
    w.pager(page, results->more, "/search?q=" + url_encoded(q) + "&");
  }
  return w.finish(false);
}

std::string thread_page(const page_labels& l, const archive::thread_summary& thread,
                        const std::vector<archive::archived_post>& posts,
                        const std::vector<archive::post_quote_link>& quotes) {
  page_writer w(l, thread.title.empty() ? thread.thread_key : thread.title, "");
  w.raw("<p>");
  w.link("/board?b=" + url_encoded(thread.board), thread.board);
  w.raw(" ");
  w.text(thread.thread_key);
  w.raw("</p>\n");
  std::map<std::uint32_t, std::size_t> numbers;
  std::map<std::string, std::vector<std::uint32_t>> by_id;
  for (std::size_t k = 0; k < posts.size(); ++k) {
    numbers.emplace(posts[k].number, k);
    if (!posts[k].id.empty()) by_id[posts[k].id].push_back(posts[k].number);
  }
  std::map<std::uint32_t, std::vector<std::uint32_t>> replies;
  for (const archive::post_quote_link& q : quotes) replies[q.to].push_back(q.from);
  for (const archive::archived_post& p : posts) {
    w.raw("<div class=\"post\" id=\"p");
    w.number(p.number);
    w.raw("\"><p class=\"head\">");
    w.span("number", std::to_string(p.number));
    w.raw(" ");
    w.span("name", p.name);
    w.raw(" ");
    w.span("mail", p.mail);
    w.raw(" ");
    w.span("date", p.date);
    if (!p.id.empty()) {
      w.raw(" ");
      w.link("/id?id=" + url_encoded(p.id), "ID:" + p.id, "id");
    }
    w.raw("</p>\n<p class=\"message\">");
    write_message(w, p.message, numbers);
    w.raw("</p>\n");
    if (const auto r = replies.find(p.number); r != replies.end()) {
      w.raw("<p class=\"replies\">");
      w.text(l.quoted_by);
      w.raw(":");
      for (const std::uint32_t from : r->second) {
        w.raw(" ");
        w.link("#p" + std::to_string(from), ">>" + std::to_string(from), "quote");
      }
      w.raw("</p>\n");
    }
    if (!p.id.empty() && by_id[p.id].size() > 1) {
      w.raw("<p class=\"same-id\">");
      w.text(l.same_id_here);
      w.raw(":");
      for (const std::uint32_t n : by_id[p.id]) {
        if (n == p.number) continue;
        w.raw(" ");
        w.link("#p" + std::to_string(n), ">>" + std::to_string(n), "quote");
      }
      w.raw(" ");
      w.link("/id?id=" + url_encoded(p.id), l.id_everywhere);
      w.raw("</p>\n");
    }
    w.raw("</div>\n");
  }
  return w.finish(true);
}

std::string boards_page(const page_labels& l, const std::vector<archive::board_summary>& boards) {
  page_writer w(l, l.boards, "");
  w.raw("<ul>\n");
  for (const archive::board_summary& b : boards) {
    w.raw("<li>");
    w.link("/board?b=" + url_encoded(b.board), b.board);
    w.raw(" (");
    w.number(b.threads);
    w.raw(" ");
    w.text(l.threads);
    w.raw(", ");
    w.number(b.posts);
    w.raw(" ");
    w.text(l.posts);
    w.raw(") ");
    w.link("/days?b=" + url_encoded(b.board), l.days);
    w.raw("</li>\n");
  }
  w.raw("</ul>\n");
  return w.finish(false);
}

std::string board_page(const page_labels& l, std::string_view board,
                       const archive::thread_page& threads, std::size_t page) {
  page_writer w(l, board, "");
  w.raw("<ul>\n");
  for (const archive::thread_summary& t : threads.threads) {
    w.raw("<li>");
    w.link("/thread/" + std::to_string(t.thread), t.title.empty() ? t.thread_key : t.title);
    w.raw(" (");
    w.number(t.posts);
    w.raw(") ");
    w.text(t.thread_key);
    w.raw("</li>\n");
  }
  w.raw("</ul>\n");
  w.pager(page, threads.more, "/board?b=" + url_encoded(board) + "&");
  return w.finish(false);
}

std::string days_page(const page_labels& l, const std::vector<archive::day_summary>& days) {
  page_writer w(l, l.days, "");
  w.raw("<ul>\n");
  for (const archive::day_summary& d : days) {
    w.raw("<li>");
    w.link("/day?d=" + d.day, d.day);
    w.raw(" (");
    w.number(d.posts);
    w.raw(")</li>\n");
  }
  w.raw("</ul>\n");
  return w.finish(false);
}

std::string posts_page(const page_labels& l, std::string_view heading,
                       const archive::found_page& posts, std::size_t page,
                       std::string_view more_address) {
  page_writer w(l, heading, "");
  w.results(posts);
  w.pager(page, posts.more, more_address);
  return w.finish(false);
}

std::string message_page(const page_labels& l, const char* title, std::string_view reason,
                         std::string_view q) {
  page_writer w(l, title, q);
  w.raw("<p class=\"reason\">");
  w.text(reason);
  w.raw("</p>\n");
  return w.finish(false);
}

}  // namespace kelvra::archive_page
