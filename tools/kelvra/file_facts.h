#pragma once
// A file's attributes as the indexing component sees them, for kelvra index: its size and
// creation time. On Windows through the component's own attribute query; elsewhere through
// statx.
#include <cstdint>
#include <string>

namespace kelvra::cli {

struct file_facts {
  // The HRESULT HandleFile returns when the attribute query fails (0x80070002: no such
  // file); 0 when the query succeeded.
  std::uint32_t failure = 0;
  // What the failure was, for the user ("No such file or directory").
  std::string failure_reason;
  std::uint64_t size = 0;
  // The creation time as an OLE Automation date in UTC, whole seconds. Where the file system
  // keeps no creation time, the last-modification time.
  double created = 0;
};

file_facts query_file_facts(const std::string& name);

// The file name as UTF-8, for output.
std::string display_name(const std::string& name);

}  // namespace kelvra::cli
