/*
 * Both calls forward the stored path pointer to free functions and keep no file open between them.
 */
#include "windows_log_file.h"

#include "windows_file_attributes.h"
#include "windows_whole_file.h"

namespace kelvra {

result_code windows_log_file::query_attributes(file_attributes& out) {
  return query_file_attributes(path_, out);
}

bool windows_log_file::read_bytes(byte_consumer& to) { return read_whole_file(path_, to); }

}  // namespace kelvra
