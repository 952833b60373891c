#include "bigram_tokenizer.h"

#include <cstddef>

namespace kelvra::archive {

namespace {

// The length of the UTF-8 sequence that starts with byte b; 1 for a byte that starts none, so
// that every byte is consumed.
int sequence_length(unsigned char b) noexcept {
  if (b >= 0xF0 && b < 0xF8) return 4;
  if (b >= 0xE0) return b < 0xF0 ? 3 : 1;
  if (b >= 0xC0) return 2;
  return 1;
}

int create(void*, const char**, int, Fts5Tokenizer** out) {
  static int instance = 0;  // the tokenizer holds no state
  *out = reinterpret_cast<Fts5Tokenizer*>(&instance);
  return SQLITE_OK;
}

void destroy(Fts5Tokenizer*) {}

int tokenize(Fts5Tokenizer*, void* context, int flags, const char* text, int size,
             int (*token)(void*, int, const char*, int, int, int)) {
  const bool query = (flags & FTS5_TOKENIZE_QUERY) != 0;
  int at = 0;
  auto next = [&](int from) {
    const int length = sequence_length(static_cast<unsigned char>(text[from]));
    return from + length > size ? size : from + length;
  };
  int first_end = at < size ? next(at) : size;
  bool any = false;
  while (at < size) {
    const int second_end = first_end < size ? next(first_end) : first_end;
    if (second_end > first_end) {
      const int rc = token(context, 0, text + at, second_end - at, at, second_end);
      if (rc != SQLITE_OK) return rc;
      any = true;
    } else if (!query || !any) {
      // The last character alone: in a text, so that a one-character query finds it at the end;
      // in a query only when it is all the query holds.
      const int rc = token(context, 0, text + at, first_end - at, at, first_end);
      if (rc != SQLITE_OK) return rc;
    }
    at = first_end;
    first_end = second_end;
  }
  return SQLITE_OK;
}

fts5_api* fts5_of(sqlite3* db) noexcept {
  fts5_api* api = nullptr;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &stmt, nullptr) != SQLITE_OK) return nullptr;
  sqlite3_bind_pointer(stmt, 1, &api, "fts5_api_ptr", nullptr);
  sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  return api;
}

}  // namespace

int register_bigram_tokenizer(sqlite3* db) noexcept {
  fts5_api* api = fts5_of(db);
  if (api == nullptr) return SQLITE_ERROR;
  static fts5_tokenizer tokenizer{create, destroy, tokenize};
  return api->xCreateTokenizer(api, bigram_tokenizer_name, nullptr, &tokenizer, nullptr);
}

}  // namespace kelvra::archive
