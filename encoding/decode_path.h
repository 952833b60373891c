#pragma once
// The two paths of the decoding kernel: the scalar one, which every machine runs and which
// decides what the text is, and the vector one, a block of 32 bytes at a time with AVX2, built
// for x86-64 outside Windows and taken where the processor has AVX2. The engines take the
// chosen path; the tests and a fuzzer run both and compare them.

// Whether this build has the vector path: x86-64 with GCC or clang, not for Windows, whose
// 64-bit GCC does not align the stack for the 32-byte values a vector function may keep there.
// A build without SSE2 (the portable tests' library) has only the scalar path.
#if defined(__x86_64__) && defined(__SSE2__) && defined(__GNUC__) && !defined(_WIN32)
#define KELVRA_BLOCK_KERNEL 1
#else
#define KELVRA_BLOCK_KERNEL 0
#endif

namespace kelvra {

enum class decode_path { scalar, vector };

// Whether this build has the vector path and this processor runs it; found out once, on the
// first call.
bool vector_path_available() noexcept;

// The path the engines take: the vector one where it is available.
inline decode_path chosen_decode_path() noexcept {
  return vector_path_available() ? decode_path::vector : decode_path::scalar;
}

}  // namespace kelvra
