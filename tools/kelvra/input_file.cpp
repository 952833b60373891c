/*
 * Loads a named file or standard input whole into memory, in binary mode, and returns errno's text
 * as the reason when that fails; printing the reason is a separate call.
 */
#include "input_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace kelvra::cli {

namespace {

bool read_all(std::FILE* file, byte_text& out) {
  char buffer[64 * 1024];
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
    out.append(buffer, got);
    // A short count means the end or an error, and only ferror tells which. Input of exactly 64
    // KiB takes a second fread, which gets 0.
    if (got < sizeof buffer) return std::ferror(file) == 0;
  }
}

}  // namespace

input_file read_input(const std::string& name) {
  input_file result;
  if (name == "-") {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    result.ok = read_all(stdin, result.bytes);
    if (!result.ok) result.reason = std::strerror(errno);
    return result;
  }
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) {
    result.reason = std::strerror(errno);
    return result;
  }
  result.ok = read_all(file, result.bytes);
  if (!result.ok) {
    // Taken before fclose, which may change errno.
    result.reason = std::strerror(errno);
    result.bytes.clear();
  }
  std::fclose(file);
  return result;
}

void report_error(const std::string& name, const std::string& reason) {
  std::fprintf(stderr, "kelvra: %s: %s\n", name.c_str(), reason.c_str());
}

}  // namespace kelvra::cli
