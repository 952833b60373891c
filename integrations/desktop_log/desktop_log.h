#pragma once
// A thread log as the desktops' indexers take it (KDE's Baloo through its extractor plugin,
// GNOME's Tracker through its extract module): the thread's title and the plain text of its
// posts, read with kelvra's bounds and rules, or why the file is no thread log.
#include <string>

#include "text.h"

namespace kelvra::desktop {

struct desktop_log {
  // Empty when the file is a thread log; else why it is none or could not be read.
  std::string refusal;
  // The title as kelvra html shows it (display_title); may be empty.
  utf16_text title;
  // The plain text of each post (post_text) in order, posts separated by an empty line.
  utf16_text text;
};

// Reads the file at path as kelvra html does. Throws std::bad_alloc only.
desktop_log read_desktop_log(const std::string& path);

}  // namespace kelvra::desktop
