#pragma once
// The archive's full-text tokenizer for FTS5, "kelvra_bigram": a text (already in its search
// form) becomes one token at each character, the character and the one after it, and at its
// last character that character alone. A term of two characters or more is then the phrase of
// its bigrams at consecutive places, which holds exactly where the term occurs; a term of one
// character is a prefix query, which every bigram that starts with it and a text's last
// character answer. Queries are tokenized without the closing single character.
#include <sqlite3.h>

namespace kelvra::archive {

inline constexpr char bigram_tokenizer_name[] = "kelvra_bigram";

// Registers the tokenizer with the connection (needed on each one before the full-text table is
// used). Returns SQLite's result.
int register_bigram_tokenizer(sqlite3* db) noexcept;

}  // namespace kelvra::archive
