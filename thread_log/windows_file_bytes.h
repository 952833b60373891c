#pragma once
// Reading a file's bytes by its UTF-16 path, with a bound, while others may read, write or
// delete it.
#include <cstddef>

#include "log_file.h"

namespace kelvra {

// Hands the bytes of the file at path from its start to `to`, a block at a time, at most
// at_most of them however long the file is or has become, until its end or until `to` wants no
// more. A file that cannot be opened, or whose reading fails part-way, gives the HRESULT of the
// reason; a path that opens something other than a disk file (a device, a pipe, which may
// never end or may wait for input) is not read at all. The file's size and last-write time
// through the handle are taken before the first byte and after the last. Throws std::bad_alloc only.
file_read read_file_bytes(const wchar_t* path, std::size_t at_most, byte_consumer& to);

}  // namespace kelvra
