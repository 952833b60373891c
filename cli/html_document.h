#pragma once
// A thread log as one HTML document in UTF-8, for search tools that index HTML (Recoll) and
// for reading (Recoll's preview, a browser): a small stylesheet of its own, the thread title as
// <title> and <h1>, then one element per post, its id after its number (post_ids.h), with its
// number, name, mail, date and ID, and message, in which every quote of a post of the log (>>N,
// >>N-M, >>N,M) links to it. Every field is turned into plain text first (fragment_text) and escaped
// once on output, so nothing from the log becomes markup; the links are the document's own.
#include <functional>

#include "post_ids.h"
#include "text.h"
#include "thread_log.h"

namespace kelvra::cli {

// Takes the document piece by piece, in order.
using document_sink = std::function<void(byte_view piece)>;

// The pieces are about this long (a field's text is cut between characters, never inside one).
inline constexpr std::size_t document_piece_size = 64 * 1024;

// The document of a log that read_thread_log accepted, from its content (the text before its
// first U+0000, as the host gets it) and its title (display_title of thread_title_field). The
// title and the numbers of the posts are taken once, when it is made, however often it is
// written.
class thread_log_html {
 public:
  explicit thread_log_html(const thread_log& log);

  // Writes the document to sink as it is made: no more than a piece of it, one field's plain
  // text and the numbers of the log's posts are held at any time, and the same log always
  // gives the same bytes. Time is linear in the log's length (and the sorting of its post
  // numbers, when it is made).
  void write(const document_sink& sink) const;

 private:
  const thread_log& log_;
  utf16_text title_;
  post_numbers numbers_;
};

}  // namespace kelvra::cli
