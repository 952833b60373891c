/*
 * Loads a named benchmark input whole into memory from a directory the environment can override,
 * and ends the process if that yields no bytes.
 */
#include "corpus.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace kelvra::bench {

std::string corpus_dir() {
  const char* dir = std::getenv("KELVRA_CORPUS_DIR");
  // A variable set to an empty string counts as unset.
  return dir != nullptr && *dir != '\0' ? dir : KELVRA_CORPUS_DIR;
}

byte_text read_corpus_file(const std::string& name) {
  const std::string path = corpus_dir() + "/" + name;
  std::ifstream file(path, std::ios::binary);
  byte_text bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (!file.good() && !file.eof()) bytes.clear();
  // A file that exists but is empty also exits here, so callers never receive empty text.
  if (bytes.empty()) {
    std::fprintf(stderr, "cannot read %s (make it with bench/make_corpus %s)\n", path.c_str(),
                 corpus_dir().c_str());
    std::exit(1);
  }
  return bytes;
}

}  // namespace kelvra::bench
