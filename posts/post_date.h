#pragma once
// A post's date as a reader sees it.
#include <cstddef>

#include "text.h"
#include "thread_posts.h"

namespace kelvra {

// The plain text of the post's date field (fragment_text), then " ID:" and the plain text of
// its ID when it has one: 2ch writes the ID into the date field, したらば into a field of its
// own, and both read alike so. Throws std::bad_alloc only.
utf16_text post_date_text(const post& p);

// The most units post_date_text(p) can hold.
std::size_t post_date_text_bound(const post& p) noexcept;

// post_date_text(p) appended to text. Throws std::bad_alloc only.
void append_post_date_text(const post& p, utf16_text& text);

}  // namespace kelvra
