#pragma once
// The benchmarks' inputs, made by bench/make_corpus.
#include <string>

#include "text.h"

namespace kelvra::bench {

// The corpus directory: $KELVRA_CORPUS_DIR, or the one the build made.
std::string corpus_dir();

// The whole contents of the corpus file name; exits with a message when it cannot be read.
byte_text read_corpus_file(const std::string& name);

}  // namespace kelvra::bench
