#pragma once
// Reading a file whole, by its UTF-16 path, while others may read, write or delete it.
#include "log_file.h"

namespace kelvra {

// Hands all bytes of the file at path, to its end however long it is, to `to` a block at a
// time, until `to` wants no more. False when the file cannot be opened or a read fails
// part-way, so that half a file is never taken for the whole. Throws std::bad_alloc only.
bool read_whole_file(const wchar_t* path, byte_consumer& to);

}  // namespace kelvra
