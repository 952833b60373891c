#pragma once
// Reading a file whole, by its UTF-16 path, while others may read, write or delete it.
#include "text.h"

namespace kelvra {

// All bytes of the file at path, to its end, however long it is. A file that cannot be opened,
// or whose reading fails part-way, reads as empty: half a file is never taken for the whole.
// Throws std::bad_alloc only.
byte_text read_whole_file(const wchar_t* path);

}  // namespace kelvra
