#include "index_record.h"

#include "log_decoder.h"

namespace kelvra {

namespace {

// The file's bytes decoded as they are read, and counted: one byte more than the limit ends
// the reading.
class bounded_decoding final : public byte_consumer {
 public:
  explicit bounded_decoding(log_decoder& decoder) noexcept : decoder_(decoder) {}

  bool take(byte_view block) override {
    read_ += block.size();
    if (read_ > max_dat_file_size) return false;
    decoder_.add(block);
    return true;
  }
  bool too_large() const noexcept { return read_ > max_dat_file_size; }

 private:
  log_decoder& decoder_;
  std::uint64_t read_ = 0;
};

}  // namespace

index_record make_index_record(log_file& file, text_memory& memory) {
  index_record record;
  record.attribute_failure = file.query_attributes(record.attributes);
  if (is_failure(record.attribute_failure)) return record;
  // The limit applies to the whole 64-bit size; a file over it is never read.
  record.too_large = record.attributes.size > max_dat_file_size;
  if (record.too_large) return record;
  // The size is only what the file system said: a file that has grown since, or a device that
  // reports none, is refused as soon as one byte more than the limit has been read.
  log_decoder decoder(memory, static_cast<std::size_t>(record.attributes.size));
  bounded_decoding reading(decoder);
  const bool read = file.read_bytes(reading);
  record.too_large = reading.too_large();
  if (record.too_large) return record;
  // A file that could not be read whole is examined as an empty one, which is no log.
  if (!read) {
    memory.set_length(0);
    record.log.refusal = thread_log_refusal::not_japanese;
    return record;
  }
  record.log = decoder.finish();
  const utf16_view text(decoder.text_start(), decoder.text_length());
  // The title is copied out before the memory is cut down to the content, which it may follow.
  record.title = record.log.title(text);
  record.content = utf16_view(memory.set_length(record.log.content_length), record.log.content_length);
  return record;
}

}  // namespace kelvra
