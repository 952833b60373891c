#include "index_record.h"

namespace kelvra {

index_record make_index_record(log_file& file) {
  index_record record;
  record.attribute_failure = file.query_attributes(record.attributes);
  if (is_failure(record.attribute_failure)) return record;
  // The limit applies to the whole 64-bit size; a file over it is never read.
  record.too_large = record.attributes.size > max_dat_file_size;
  if (record.too_large) return record;
  // A directory has nothing to read: it is examined as an empty file, which is no log.
  if (record.attributes.directory) {
    record.log = read_thread_log(byte_view());
    return record;
  }
  // One byte past the limit tells a file that grew too large from one that fits exactly, and
  // bounds the memory a file that keeps growing can cost.
  file_bytes read = file.read_bytes(max_dat_file_size + 1);
  record.read_failure = read.failure;
  if (is_failure(record.read_failure)) return record;
  record.grew_too_large = read.bytes.size() > max_dat_file_size;
  if (record.grew_too_large) return record;
  // The file's bytes are freed as soon as they are decoded.
  record.log = read_thread_log(read.bytes);
  return record;
}

}  // namespace kelvra
