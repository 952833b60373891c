// The decoding kernel on the corpus thread logs, in one process: the vector path and the scalar
// path of translate_into, the whole-string decoder, and two reference loops written here, one
// table lookup per byte and the same unrolled four times (what a decoder that did nothing but
// look every byte up would cost).
//
//   taskset -c 5 kernel_bench [ROUNDS]        (corpus: $KELVRA_CORPUS_DIR or the build's)
//   valgrind --tool=callgrind kernel_bench once
//
// "once" runs every contestant once on each input and times nothing: for counting instructions
// (callgrind), which a loaded machine does not change; the instructions per byte are each
// contestant's function's inclusive count over the input's size.
// Every round times each contestant in turn, in an order that turns from round to round, over
// repetitions of the whole 1 MiB input for about 10 ms. Printed per input: MB/s of input, the
// median and the range over the rounds, and the ratios taken within each round (so a machine
// whose speed drifts moves them far less), median and range. Goals: the vector path at least
// 1.0x the unrolled loop, the whole-string decoder at least 0.95x translate_into.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "corpus.h"
#include "decode_euc_jp.h"
#include "decode_path.h"
#include "decode_sjis_cp932.h"
#include "euc_to_unicode_engine.h"
#include "sjis_cp932_to_unicode_engine.h"

namespace kelvra::bench {
namespace {

using translate_into_on_function = decoded_span (*)(decode_path, byte_view, char16_t*) noexcept;

struct log_input {
  const char* file;
  translate_into_on_function translate_into_on;
  utf16_text (*decode)(byte_view);
};

const log_input inputs[] = {
    {"thread.sjis.dat", sjis_cp932_to_unicode_engine::translate_into_on, decode_sjis_cp932},
    {"thread.euc.dat", euc_to_unicode_engine::translate_into_on, decode_euc_jp},
};

// What the reference loops look a byte up in: 256 units, one per byte value.
struct byte_units {
  char16_t unit[256];
};

constexpr byte_units make_byte_units() {
  byte_units t{};
  for (unsigned b = 0; b < 256; ++b) t.unit[b] = static_cast<char16_t>(b < 0xA1 ? b : 0xFEC0 + b);
  return t;
}

constexpr byte_units reference_units = make_byte_units();

// Keeps the compiler from dropping work whose result only memory holds.
inline void keep_memory(const void* p) { asm volatile("" : : "r"(p) : "memory"); }

__attribute__((noinline)) void lookup_per_byte(const std::uint8_t* in, std::size_t n,
                                               char16_t* out) {
  for (std::size_t i = 0; i < n; ++i) out[i] = reference_units.unit[in[i]];
}

__attribute__((noinline)) void lookup_per_byte_unrolled(const std::uint8_t* in, std::size_t n,
                                                        char16_t* out) {
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    out[i] = reference_units.unit[in[i]];
    out[i + 1] = reference_units.unit[in[i + 1]];
    out[i + 2] = reference_units.unit[in[i + 2]];
    out[i + 3] = reference_units.unit[in[i + 3]];
  }
  for (; i < n; ++i) out[i] = reference_units.unit[in[i]];
}

enum contestant { vector_path, scalar_path, whole_string, per_byte, per_byte_unrolled, count };
const char* const names[count] = {"vector", "scalar", "whole-string", "lookup/byte",
                                  "lookup/byte x4"};

// One run of a contestant over the whole input.
void run_once(contestant c, const log_input& in, const byte_text& bytes,
              std::vector<char16_t>& room) {
  const auto* raw = reinterpret_cast<const std::uint8_t*>(bytes.data());
  switch (c) {
    case vector_path:
      in.translate_into_on(decode_path::vector, bytes, room.data());
      break;
    case scalar_path:
      in.translate_into_on(decode_path::scalar, bytes, room.data());
      break;
    case whole_string: {
      const utf16_text text = in.decode(bytes);
      keep_memory(text.data());
      break;
    }
    case per_byte:
      lookup_per_byte(raw, bytes.size(), room.data());
      break;
    case per_byte_unrolled:
      lookup_per_byte_unrolled(raw, bytes.size(), room.data());
      break;
    case count:
      break;
  }
  keep_memory(room.data());
}

double seconds_of(contestant c, const log_input& in, const byte_text& bytes,
                  std::vector<char16_t>& room, int repetitions) {
  const auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < repetitions; ++r) run_once(c, in, bytes, room);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct spread {
  double median, low, high;
};

spread spread_of(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.front(), values.back()};
}

void print_row(const char* name, const spread& s, const char* unit, const char* goal) {
  std::printf("  %-28s %8.2f%s  (%.2f-%.2f)%s\n", name, s.median, unit, s.low, s.high, goal);
}

}  // namespace
}  // namespace kelvra::bench

int main(int argc, char** argv) {
  using namespace kelvra::bench;
  if (argc > 1 && std::string(argv[1]) == "once") {
    for (const log_input& in : inputs) {
      const kelvra::byte_text bytes = read_corpus_file(in.file);
      std::vector<char16_t> room(bytes.size());
      for (int c = 0; c < count; ++c) run_once(static_cast<contestant>(c), in, bytes, room);
    }
    return 0;
  }
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 31;
  if (rounds < 1) {
    std::fprintf(stderr, "usage: kernel_bench [ROUNDS]\n");
    return 2;
  }
  if (!kelvra::vector_path_available())
    std::printf("no vector path on this build or processor: it runs the scalar path\n");
  for (const log_input& in : inputs) {
    const kelvra::byte_text bytes = read_corpus_file(in.file);
    std::vector<char16_t> room(bytes.size());
    const double mb = static_cast<double>(bytes.size()) / 1e6;
    // Repetitions for about 10 ms each, from a first timed run.
    int repetitions[count];
    for (int c = 0; c < count; ++c) {
      const double once = seconds_of(static_cast<contestant>(c), in, bytes, room, 3) / 3;
      repetitions[c] = std::max(1, static_cast<int>(0.01 / once));
    }
    std::vector<double> rate[count];
    std::vector<double> vector_to_unrolled, vector_to_loop, scalar_to_unrolled, vector_to_scalar,
        whole_to_into;
    for (int round = 0; round < rounds; ++round) {
      double mbs[count];
      for (int k = 0; k < count; ++k) {
        const auto c = static_cast<contestant>((k + round) % count);
        mbs[c] = mb * repetitions[c] / seconds_of(c, in, bytes, room, repetitions[c]);
        rate[c].push_back(mbs[c]);
      }
      vector_to_unrolled.push_back(mbs[vector_path] / mbs[per_byte_unrolled]);
      vector_to_loop.push_back(mbs[vector_path] / mbs[per_byte]);
      scalar_to_unrolled.push_back(mbs[scalar_path] / mbs[per_byte_unrolled]);
      vector_to_scalar.push_back(mbs[vector_path] / mbs[scalar_path]);
      whole_to_into.push_back(mbs[whole_string] / mbs[vector_path]);
    }
    std::printf("%s, %zu bytes, %d rounds: MB/s of input, median (range)\n", in.file, bytes.size(),
                rounds);
    for (int c = 0; c < count; ++c) print_row(names[c], spread_of(rate[c]), "", "");
    std::printf("  ratios within a round, median (range):\n");
    const auto goal = [](const spread& s, double at_least) {
      return s.median >= at_least ? "  meets" : "  below";
    };
    const spread v_u = spread_of(vector_to_unrolled), w_i = spread_of(whole_to_into);
    print_row("vector / lookup/byte x4", v_u, "x", goal(v_u, 1.0));
    print_row("vector / lookup/byte", spread_of(vector_to_loop), "x", "");
    print_row("scalar / lookup/byte x4", spread_of(scalar_to_unrolled), "x", "");
    print_row("vector / scalar", spread_of(vector_to_scalar), "x", "");
    print_row("whole-string / translate_into", w_i, "x", goal(w_i, 0.95));
  }
  return 0;
}
