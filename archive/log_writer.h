#pragma once
// Writing one log into the archive and taking one out, each whole: the writer's half of an
// index run, on the connection's prepared statements.
#include <cstdint>
#include <optional>
#include <string>

#include "archived_log.h"
#include "connection.h"
#include "log_walk.h"

namespace kelvra::archive {

// Keys of posts without a readable date: the whole first day of 1970, which no log of a
// board dates; after: and before: match none of them.
inline constexpr std::int64_t first_dated_key = std::int64_t{86'400} << 24;

// The key of the next post of that second (post_time.h; 0 for none): the second shifted left
// by 24 bits plus the posts of it already in the archive. None when the second is full.
std::optional<std::int64_t> next_post_key(database::connection& c, std::int64_t seconds);

// Removes the log's posts, their full-text rows, quotes and days; the log's row stays.
void remove_log_content(database::connection& c, std::int64_t log_id);

// Writes the log as file f, in place of its old content when log_id names its row. Returns the
// log's row. Must run inside a transaction. Throws archive_error, and log_overflow when a post's
// second is full.
std::int64_t write_log(database::connection& c, const found_log_file& f,
                       std::optional<std::int64_t> log_id, const archived_log& log);

struct log_overflow {};

// The refusal text of a log whose posts could not all be given keys.
inline constexpr char log_overflow_reason[] =
    "more than 16777216 posts of the archive carry one of its dates to the second";

}  // namespace kelvra::archive
