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
  // Between members (after one has ended and before a byte of the next) the stream may end.
  bool inside_member = true;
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
      inside_member = true;
    }
    if (stream.avail_in == 0 && input_ended)
      return inside_member ? inflated::damaged : inflated::whole;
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
        // The member's check value matched; what follows, if anything, is the next member.
        inside_member = false;
        if (inflateReset(&stream) != Z_OK) return inflated::damaged;
        if (stream.avail_in > 0) inside_member = true;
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
