#pragma once
// What indexing one thread log finds out about its file, before anything is sent: the failed
// attribute query, the size refusal, or the attributes and the read log. HandleFile and
// kelvra index both make it with make_index_record and hand it on with deliver_record, so
// they read a file alike.
#include <cstdint>

#include "bounded_log_read.h"
#include "log_file.h"
#include "result_code.h"
#include "text_memory.h"
#include "thread_log.h"

namespace kelvra {

// The result for a file that changed while it was read: HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION),
// what a host already meets for a log held open without read sharing, and retries later alike.
inline constexpr result_code file_changed_while_read =
    hresult_from_win32(32);  // ERROR_SHARING_VIOLATION

struct index_record {
  // The HRESULT of a failed attribute query; S_OK when the query succeeded.
  result_code attribute_failure = s_ok;
  // The attributes say the file is larger than max_dat_file_size; it was not read.
  bool too_large = false;
  file_attributes attributes;
  // The HRESULT of an open or read that failed after the attributes were had; S_OK otherwise.
  result_code read_failure = s_ok;
  // The read found more than max_dat_file_size bytes (the file grew after its attributes were
  // queried); they were not decoded.
  bool grew_too_large = false;
  // The file read and decoded, when the attributes were had and the read found it within the
  // limit: its encoding and refusal. A directory, or a path that leads to no file that ends,
  // is read as empty: no log.
  log_layout log;
  // The log's content, which is all that the text memory holds in the end, and a copy of its
  // title.
  utf16_view content;
  utf16_text title;

  // The read found the file changing: not as many bytes as the attributes said, or the file as
  // its handle saw it not the same after the read as before. What was read may be spliced from
  // two versions and is not decoded.
  bool changed_while_read() const noexcept { return read_failure == file_changed_while_read; }
};

// Queries the file's attributes and, unless that fails or the file is too large, reads at most
// max_dat_file_size + 1 bytes of it, decoding them into memory (which must outlive the record)
// as they are read. A file found past the limit is too large before it is found changed.
// Throws std::bad_alloc only.
index_record make_index_record(log_file& file, text_memory& memory);

}  // namespace kelvra
