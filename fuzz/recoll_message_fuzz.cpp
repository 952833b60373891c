// Recoll's persistent-handler messages read from arbitrary bytes, message after message until
// the input ends or breaks. Every message read keeps within the bounds (fields, field size),
// its names are in lower case, and written out again in the protocol's form it reads back as
// the same message; reading always ends, each message taking some of the input.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_check.h"
#include "recoll_message.h"

namespace {

using kelvra::cli::recoll_message;
using kelvra::cli::recoll_read;
using kelvra::fuzzing::require;

std::string written(const recoll_message& fields) {
  std::string out;
  for (const auto& [name, value] : fields)
    out += name + ": " + std::to_string(value.size()) + "\n" + value;
  return out + "\n";
}

// Reads the messages of bytes; calls check on each.
template <class Check>
recoll_read read_all(const std::string& bytes, Check&& check) {
  std::FILE* in = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
  require(in != nullptr, "the input opens as a stream");
  recoll_message fields;
  std::string problem;
  recoll_read result;
  long position = 0;
  while ((result = kelvra::cli::read_recoll_message(in, fields, problem)) == recoll_read::message) {
    require(std::ftell(in) > position, "each message takes some of the input");
    position = std::ftell(in);
    check(fields);
  }
  require(result == recoll_read::end || !problem.empty(), "a broken message is given a reason");
  std::fclose(in);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;  // fmemopen refuses an empty buffer
  const std::string input(reinterpret_cast<const char*>(data), size);
  read_all(input, [](const recoll_message& fields) {
    require(fields.size() <= kelvra::cli::max_recoll_fields, "no more fields than the bound");
    for (const auto& [name, value] : fields) {
      require(value.size() <= kelvra::cli::max_recoll_field_size, "no field larger than the bound");
      for (const char c : name) require(!(c >= 'A' && c <= 'Z'), "names are in lower case");
    }
    std::size_t count = 0;
    const recoll_read again = read_all(written(fields), [&](const recoll_message& back) {
      require(back == fields, "a message written out reads back the same");
      ++count;
    });
    require(again == recoll_read::end && count == 1, "a message written out is one message");
  });
  return 0;
}
