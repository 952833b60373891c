#include "inflate_bounded.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <new>

namespace kelvra {

namespace {

// The compressed bytes read at a time, and the decompressed bytes handed on at a time.
constexpr std::size_t input_block = 64 * 1024;
constexpr std::size_t output_step = 64 * 1024;

// zlib's stream state, ended on every path.
class gzip_stream {
 public:
  gzip_stream() {
    // 16 + the largest window: a gzip header and trailer around the deflate data, nothing else.
    if (inflateInit2(&stream_, 16 + MAX_WBITS) != Z_OK) throw std::bad_alloc();
  }
  ~gzip_stream() { inflateEnd(&stream_); }
  gzip_stream(const gzip_stream&) = delete;
  gzip_stream& operator=(const gzip_stream&) = delete;

  z_stream& get() noexcept { return stream_; }

 private:
  z_stream stream_{};
};

// Where the reading is in the file: inside a member, just after one, or in the zero bytes that
// may pad the file after its last member (as tapes and some archivers write them).
enum class place { in_member, between_members, in_padding };

}  // namespace

bool starts_as_gzip(byte_view start) noexcept {
  return start.size() >= 2 && static_cast<unsigned char>(start[0]) == 0x1F &&
         static_cast<unsigned char>(start[1]) == 0x8B;
}

inflated inflate_bounded(byte_view start, regular_file& file, std::size_t at_most,
                         byte_consumer& to) {
  gzip_stream gzip;
  z_stream& stream = gzip.get();
  const std::unique_ptr<char[]> input(new char[input_block]);
  const std::unique_ptr<char[]> output(new char[output_step]);
  std::size_t handed = 0;
  bool wanted = true;
  byte_view pending = start;
  bool input_ended = false;
  // The file starts inside its first member (it starts with the magic bytes).
  place at = place::in_member;
  for (;;) {
    if (pending.empty() && stream.avail_in == 0 && !input_ended) {
      const std::size_t got = file.read(input.get(), input_block);
      if (file.read_failed()) return inflated::read_failed;
      input_ended = got == 0;
      pending = byte_view(input.get(), got);
    }
    if (stream.avail_in == 0 && !pending.empty()) {
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pending.data()));
      stream.avail_in = static_cast<uInt>(pending.size());
      pending = {};
    }
    if (stream.avail_in == 0 && input_ended)
      return at == place::in_member ? inflated::damaged : inflated::whole;
    if (at != place::in_member) {
      // After a member: a byte other than zero starts the next one, a zero byte the padding,
      // which must be zeros to the end of the file.
      if (at == place::between_members && stream.next_in[0] != 0) {
        at = place::in_member;
      } else {
        at = place::in_padding;
        Bytef* const end = stream.next_in + stream.avail_in;
        if (std::find_if(stream.next_in, end, [](Bytef b) { return b != 0; }) != end)
          return inflated::damaged;
        stream.avail_in = 0;
        continue;
      }
    }
    if (handed == at_most || !wanted) return inflated::at_the_bound;

    const std::size_t room = std::min(output_step, at_most - handed);
    stream.next_out = reinterpret_cast<Bytef*>(output.get());
    stream.avail_out = static_cast<uInt>(room);
    const int result = inflate(&stream, Z_NO_FLUSH);
    const std::size_t made = room - stream.avail_out;
    handed += made;
    switch (result) {
      case Z_OK:
        break;
      case Z_STREAM_END:
        // The member's check value matched; what follows, if anything, is the next member or
        // the padding.
        at = place::between_members;
        if (inflateReset(&stream) != Z_OK) return inflated::damaged;
        break;
      // No progress with input still there and room to write: the data cannot go on.
      case Z_BUF_ERROR:
        if (stream.avail_in > 0) return inflated::damaged;
        break;
      case Z_MEM_ERROR:
        throw std::bad_alloc();
      default:
        return inflated::damaged;  // Z_DATA_ERROR, Z_NEED_DICT, Z_STREAM_ERROR
    }
    if (made > 0) wanted = to.take(byte_view(output.get(), made));
  }
}

}  // namespace kelvra
