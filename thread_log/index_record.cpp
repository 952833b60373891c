#include "index_record.h"

#include <utility>

namespace kelvra {

index_record make_index_record(log_file& file) {
  index_record record;
  record.attribute_failure = file.query_attributes(record.attributes);
  if (is_failure(record.attribute_failure)) return record;
  // The limit applies to the whole 64-bit size; a file over it is never read.
  record.too_large = record.attributes.size > max_dat_file_size;
  if (record.too_large) return record;
  // The size is only what the file system said: a file that has grown since, or a device that
  // reports none, is refused as soon as one byte more than the limit has been read.
  byte_text bytes = file.read_bytes();
  record.too_large = bytes.size() > max_dat_file_size;
  if (record.too_large) return record;
  // The file's bytes are freed as soon as they are decoded.
  record.log = read_thread_log(std::move(bytes));
  return record;
}

}  // namespace kelvra
