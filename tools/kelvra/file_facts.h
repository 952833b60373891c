#pragma once
// A file as the indexing component sees it, for kelvra index: its attributes (size and creation
// time) and its bytes. On Windows through the component's own attribute query and whole-file
// read; elsewhere through statx and stdio.
#include <cstdint>
#include <string>

#include "text.h"

namespace kelvra::cli {

struct file_facts {
  // The HRESULT HandleFile returns when the attribute query fails (0x80070002: no such
  // file); 0 when the query succeeded.
  std::uint32_t failure = 0;
  std::uint64_t size = 0;
  // The creation time as an OLE Automation date in UTC, whole seconds. Where the file system
  // keeps no creation time, the last-modification time.
  double created = 0;
};

file_facts query_file_facts(const std::string& name);

// All the bytes of the file, or none when it cannot be opened or read to its end.
byte_text read_file_bytes(const std::string& name);

// The file name as UTF-8, for output.
std::string display_name(const std::string& name);

}  // namespace kelvra::cli
