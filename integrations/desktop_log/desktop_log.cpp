/*
 * Turns a checked thread log into a title and one joined text, or passes its refusal on with both
 * left empty.
 */
#include "desktop_log.h"

#include "checked_log.h"
#include "log_chunks.h"

namespace kelvra::desktop {

desktop_log read_desktop_log(const std::string& path) {
  desktop_log result;
  checked_log read = read_checked_log(path);
  if (!read.refusal.empty()) {
    result.refusal = std::move(read.refusal);
    return result;
  }
  for_each_log_chunk(read.log, [&](log_chunk&& chunk) {
    if (chunk.kind == log_chunk_kind::title) {
      result.title = std::move(chunk.text);
      return;
    }
    // Nothing precedes the first text: "a" then "b" gives "a", two line feeds, "b".
    if (!result.text.empty()) result.text += u"\n\n";
    result.text += chunk.text;
  });
  return result;
}

}  // namespace kelvra::desktop
