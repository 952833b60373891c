#pragma once
// A thread log as one HTML document in UTF-8, for search tools that index HTML (Recoll) and
// for reading: the thread title as <title> and <h1>, then one element per post with its
// name, mail, date and ID, and message. Every field is turned into plain text first
// (fragment_text) and escaped once on output, so nothing from the log becomes markup.
#include <functional>

#include "text.h"
#include "thread_log.h"

namespace kelvra::cli {

// Takes the document piece by piece, in order.
using document_sink = std::function<void(byte_view piece)>;

// The pieces are about this long (a field's text is cut between characters, never inside one).
inline constexpr std::size_t document_piece_size = 64 * 1024;

// Writes the document of a log that read_thread_log accepted, from its content (the text
// before its first U+0000, as the host gets it) and its title (display_title), to sink as it
// is made: no more than a piece of it and one field's plain text are held at any time, and the
// same log always gives the same bytes. Time is linear in the log's length.
void write_thread_log_html(const thread_log& log, const document_sink& sink);

}  // namespace kelvra::cli
