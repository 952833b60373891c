#pragma once
// The messages of Recoll's protocol for a persistent handler, read from a stream: a list of
// fields, each a line "NAME: SIZE" followed by SIZE bytes of value, ended by an empty line.
#include <cstdio>
#include <map>
#include <string>

namespace kelvra::cli {

// No field the indexer sends (a file name, a MIME type) comes near this size, nor a message
// near this many fields; more is a broken message, not a reason to allocate. A message thus
// never holds more than their product.
inline constexpr std::size_t max_recoll_field_size = 64 * 1024;
inline constexpr std::size_t max_recoll_fields = 64;

// Field names in lower case; a name given twice keeps its last value.
using recoll_message = std::map<std::string, std::string>;

enum class recoll_read { message, end, broken };

// Reads the next message from in: end when in ends before one starts, broken (with the reason
// in problem) when it ends inside one or a line is no field line, a field is too large or a
// message has too many fields. Throws std::bad_alloc only.
recoll_read read_recoll_message(std::FILE* in, recoll_message& fields, std::string& problem);

}  // namespace kelvra::cli
