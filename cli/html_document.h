#pragma once
// A thread log as one HTML document in UTF-8, for search tools that index HTML (Recoll) and
// for reading: the thread title as <title> and <h1>, then one element per post with its
// name, mail, date and ID, and message. Every field is turned into plain text first
// (fragment_text) and escaped once on output, so nothing from the log becomes markup.
#include "text.h"
#include "thread_log.h"

namespace kelvra::cli {

// The document of a log that read_thread_log accepted, from its content (the text before
// its first U+0000, as the host gets it) and its title (display_title).
byte_text thread_log_html(const thread_log& log);

}  // namespace kelvra::cli
