/*
 * Picks a one-line stretch of a message and records where the search terms fall in it. Terms are
 * looked up in the message's search form and mapped back to positions in the message itself; the
 * first match places the window. The ranges are then sorted and merged, and one loop walks them in
 * step with the text it copies. Positions in the message are UTF-16 units, while the marks are
 * byte offsets and lengths in the UTF-8 snippet.
 */
#include "snippet.h"

#include <algorithm>

#include "search_form.h"
#include "utf8_encode.h"

namespace kelvra::archive {

namespace {

// Units of the message shown before the first match, and in all.
constexpr std::size_t context_before = 30;
constexpr std::size_t snippet_length = 120;

struct source_range {
  std::size_t begin;
  std::size_t end;
};

bool is_low_surrogate(char16_t c) noexcept { return c >= 0xDC00 && c < 0xE000; }

}  // namespace

void make_snippet(utf16_view message, const std::vector<const query_term*>& terms,
                  std::string& snippet, std::vector<text_mark>& marks) {
  snippet.clear();
  marks.clear();
  std::vector<source_range> found;
  if (!terms.empty()) {
    const mapped_search_form form = search_form_with_sources(message);
    for (const query_term* term : terms) {
      for (std::size_t at = form.text.find(term->text); at != utf16_text::npos;
           at = form.text.find(term->text, at + 1)) {
        // The range runs from the source of the first matched unit to the source end of the last,
        // so a term needs at least one unit. Searching again from at + 1 also finds overlapping
        // matches.
        found.push_back({form.source_begin[at], form.source_end[at + term->text.size() - 1]});
      }
    }
    std::sort(found.begin(), found.end(),
              [](const source_range& a, const source_range& b) { return a.begin < b.begin; });
  }
  // A match at 50 in a long message gives the window 20 to 140. A first match that runs past the
  // window moves its end, so that match is never cut. Both edges then move outward off a low
  // surrogate, which keeps pairs whole.
  std::size_t begin = found.empty() || found.front().begin < context_before
                          ? 0
                          : found.front().begin - context_before;
  std::size_t end = std::min(message.size(), begin + snippet_length);
  if (!found.empty() && found.front().end > end) end = std::min(message.size(), found.front().end);
  while (begin > 0 && is_low_surrogate(message[begin])) --begin;
  while (end < message.size() && is_low_surrogate(message[end])) ++end;

  // Overlapping and adjacent matches are one mark.
  std::vector<source_range> ranges;
  for (const source_range& r : found) {
    // Needs the order by begin made above: 3-5 and 5-8 become 3-8.
    if (!ranges.empty() && r.begin <= ranges.back().end) {
      ranges.back().end = std::max(ranges.back().end, r.end);
    } else {
      ranges.push_back(r);
    }
  }
  std::size_t r = 0;
  while (r < ranges.size() && ranges[r].end <= begin) ++r;

  if (begin > 0) snippet += "…";
  bool open = false;
  std::size_t open_at = 0;
  for (std::size_t i = begin; i < end;) {
    // The units shown as one: a character, or a run of white space, which is one space when it
    // holds a line break, so that the snippet is one line.
    std::size_t next = i + 1;
    const bool space = message[i] == u'\n' || message[i] == u' ' || message[i] == u'\r';
    if (space) {
      while (next < end &&
             (message[next] == u'\n' || message[next] == u' ' || message[next] == u'\r'))
        ++next;
    } else if (next < end && is_low_surrogate(message[next])) {
      ++next;
    }
    // Opened before the units are written, so open_at is where they will start.
    if (!open && r < ranges.size() && ranges[r].begin < next) {
      open = true;
      open_at = snippet.size();
    }
    const utf16_view shown = message.substr(i, next - i);
    if (space && shown.find(u'\n') != utf16_view::npos) {
      snippet += ' ';
    } else {
      append_utf8(shown, snippet);
    }
    i = next;
    if (open && ranges[r].end <= i) {
      marks.push_back({open_at, snippet.size() - open_at});
      open = false;
      while (r < ranges.size() && ranges[r].end <= i) ++r;
    }
  }
  if (open) marks.push_back({open_at, snippet.size() - open_at});
  if (end < message.size()) snippet += "…";
}

}  // namespace kelvra::archive
