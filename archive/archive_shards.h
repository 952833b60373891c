#pragma once
// How the archive is split over files. A new archive is made of shard_count_for_new shards: the
// file the user names (--db FILE or the default) and its siblings FILE.1 ... FILE.7. Each shard
// is a whole archive database of its own (schema.h) holding whole logs, each log's row, posts,
// quotes, days and full-text rows in one file, so that every shard is consistent by itself and
// a run stopped at any moment leaves each log as it was before or after it. A log's shard is a
// stable hash of its path. The first file writes down how many shards there are ('shards' in
// facts); an archive made before shards existed has none written and is one shard.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvra::archive {

inline constexpr std::int64_t shard_count_for_new = 8;

// The file of shard k of the archive whose first file is path.
inline std::string shard_path(const std::string& path, std::size_t k) {
  return k == 0 ? path : path + "." + std::to_string(k);
}

// The shard of the log at path: FNV-1a (64 bits) of its bytes, modulo shards; the same on every
// machine and in every version, since a log found again must be looked up where it was written.
inline std::size_t shard_of_path(std::string_view path, std::size_t shards) noexcept {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : path) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return static_cast<std::size_t>(hash % shards);
}

}  // namespace kelvra::archive
