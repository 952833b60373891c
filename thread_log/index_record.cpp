#include "index_record.h"

#include "log_decoder.h"

namespace kelvra {

namespace {

// The file's bytes decoded as they are read.
class decoding final : public byte_consumer {
 public:
  explicit decoding(log_decoder& decoder) noexcept : decoder_(decoder) {}

  bool take(byte_view block) override {
    decoder_.add(block);
    return true;
  }

 private:
  log_decoder& decoder_;
};

// A file with nothing to decode: examined as an empty one, which is no log.
log_layout no_log() {
  log_layout layout;
  layout.refusal = thread_log_refusal::not_japanese;
  return layout;
}

}  // namespace

index_record make_index_record(log_file& file, text_memory& memory) {
  index_record record;
  record.attribute_failure = file.query_attributes(record.attributes);
  if (is_failure(record.attribute_failure)) return record;
  // The limit applies to the whole 64-bit size; a file over it is never read.
  record.too_large = record.attributes.size > max_dat_file_size;
  if (record.too_large) return record;
  // A directory has nothing to read.
  if (record.attributes.directory) {
    record.log = no_log();
    return record;
  }
  // The read stops one byte past the limit, which bounds the memory a file that keeps growing
  // can cost.
  log_decoder decoder(memory, static_cast<std::size_t>(record.attributes.size));
  decoding decoded(decoder);
  const auto reading = read_log_bounded(
      [&](std::size_t at_most, byte_consumer& to) { return file.read_bytes(at_most, to); },
      decoded);
  const file_read& read = reading.source;
  record.read_failure = read.failure;
  if (is_failure(record.read_failure)) return record;
  record.grew_too_large = reading.too_large();
  if (record.grew_too_large) return record;
  if (read.not_a_file) {
    record.log = no_log();
    return record;
  }
  // A writer at work during the read: the text may be spliced from two versions of the file,
  // and the size already reported may not be its length. Lengths are compared as well as the
  // handle's view, whose last-write time may be too coarse to show a write.
  if (reading.bytes_read != record.attributes.size || read.before != read.after) {
    record.read_failure = file_changed_while_read;
    return record;
  }
  record.log = decoder.finish();
  const utf16_view text(decoder.text_start(), decoder.text_length());
  // The title is copied out before the memory is cut down to the content, which it may follow.
  record.title = record.log.title(text);
  record.content =
      utf16_view(memory.set_length(record.log.content_length), record.log.content_length);
  return record;
}

}  // namespace kelvra
