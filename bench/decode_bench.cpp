// decode_sjis_cp932 and decode_euc_jp beside glibc iconv and ICU, side by side in one run, on
// 1 MiB of real Japanese prose and a thread log made from it, in Shift_JIS and EUC-JP.
//
//   decode_bench [benchmark options]     (corpus: $KELVRA_CORPUS_DIR or the build's)
//
// Each decoder turns the whole input into UTF-16; throughput is in MB/s of input. After the
// runs it prints, per input, how many times faster our decoder is than each peer. On a machine
// shared with other work, run every decoder several times, interleaved, and compare the best
// runs:
//
//   taskset -c 7 decode_bench --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "corpus.h"
#include "decode_euc_jp.h"
#include "decode_sjis_cp932.h"

namespace kelvra::bench {
namespace {

struct corpus_input {
  const char* file;
  utf16_text (*decode)(byte_view);
  const char* iconv_name;
  const char* icu_name;
  double goal;  // how many times faster than the faster peer our decoder should be
};

const corpus_input inputs[] = {
    {"prose.sjis.txt", decode_sjis_cp932, "CP932", "windows-31j", 4.0},
    {"thread.sjis.dat", decode_sjis_cp932, "CP932", "windows-31j", 4.0},
    {"prose.euc.txt", decode_euc_jp, "EUC-JP", "euc-jp", 4.0},
    {"thread.euc.dat", decode_euc_jp, "EUC-JP", "euc-jp", 4.0},
};

const char* const decoder_names[] = {"kelvra", "iconv", "icu"};

void set_throughput(benchmark::State& state, const byte_text& input) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void decode_ours(benchmark::State& state, const corpus_input& c) {
  const byte_text input = read_corpus_file(c.file);
  for (auto _ : state) benchmark::DoNotOptimize(c.decode(input));
  set_throughput(state, input);
}

// The UTF-16 units iconv makes of input, into out (sized for the worst case); false on failure.
bool iconv_decode(iconv_t converter, const byte_text& input, std::vector<char16_t>& out,
                  std::size_t& units) {
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(input.data());
  std::size_t in_left = input.size();
  char* to = reinterpret_cast<char*>(out.data());
  std::size_t to_left = out.size() * sizeof(char16_t);
  const bool ok = iconv(converter, &in, &in_left, &to, &to_left) != static_cast<std::size_t>(-1);
  units = out.size() - to_left / sizeof(char16_t);
  return ok;
}

void decode_iconv(benchmark::State& state, const corpus_input& c) {
  const byte_text input = read_corpus_file(c.file);
  iconv_t converter = iconv_open("UTF-16LE", c.iconv_name);
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    state.SkipWithError("iconv_open failed");
    return;
  }
  std::vector<char16_t> out(input.size() + 16);
  std::size_t units = 0;
  if (!iconv_decode(converter, input, out, units)) {
    state.SkipWithError("iconv failed on the input");
  } else {
    const utf16_text ours = c.decode(input);
    state.SetLabel(utf16_view(out.data(), units) == ours ? "same text as kelvra"
                                                         : "text differs from kelvra");
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(iconv_decode(converter, input, out, units));
    benchmark::ClobberMemory();
  }
  iconv_close(converter);
  set_throughput(state, input);
}

void decode_icu(benchmark::State& state, const corpus_input& c) {
  const byte_text input = read_corpus_file(c.file);
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(c.icu_name, &status);
  if (U_FAILURE(status)) {
    state.SkipWithError("ucnv_open failed");
    return;
  }
  std::vector<UChar> out(input.size() + 16);
  const auto run = [&] {
    status = U_ZERO_ERROR;
    return ucnv_toUChars(converter, out.data(), static_cast<int32_t>(out.size()), input.data(),
                         static_cast<int32_t>(input.size()), &status);
  };
  const int32_t units = run();
  if (U_FAILURE(status)) {
    state.SkipWithError("ucnv_toUChars failed on the input");
  } else {
    const utf16_text ours = c.decode(input);
    const bool same = utf16_view(reinterpret_cast<const char16_t*>(out.data()), units) == ours;
    state.SetLabel(same ? "same text as kelvra" : "text differs from kelvra");
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(run());
    benchmark::ClobberMemory();
  }
  ucnv_close(converter);
  set_throughput(state, input);
}

// Keeps the best throughput of each benchmark over its repetitions, for the ratios printed at
// the end.
class throughput_reporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> bytes_per_second;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const auto counter = run.counters.find("bytes_per_second");
      if (run.run_type == Run::RT_Iteration && !run.error_occurred &&
          counter != run.counters.end()) {
        double& best = bytes_per_second[run.benchmark_name()];
        best = std::max(best, static_cast<double>(counter->second));
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  double mb_per_second(const std::string& name) const {
    const auto found = bytes_per_second.find(name);
    return found == bytes_per_second.end() ? 0.0 : found->second / 1e6;
  }
};

std::string benchmark_name(const char* decoder, const corpus_input& c) {
  return std::string(decoder) + "/" + c.file;
}

}  // namespace
}  // namespace kelvra::bench

int main(int argc, char** argv) {
  using namespace kelvra::bench;
  for (const corpus_input& c : inputs) {
    benchmark::RegisterBenchmark(benchmark_name("kelvra", c).c_str(), decode_ours, c);
    benchmark::RegisterBenchmark(benchmark_name("iconv", c).c_str(), decode_iconv, c);
    benchmark::RegisterBenchmark(benchmark_name("icu", c).c_str(), decode_icu, c);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  throughput_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\n%-16s %10s %10s %10s %10s %10s %14s\n", "input (MB/s)", decoder_names[0],
              decoder_names[1], decoder_names[2], "vs iconv", "vs icu", "vs faster");
  for (const corpus_input& c : inputs) {
    const double ours = reporter.mb_per_second(benchmark_name("kelvra", c));
    const double iconv_rate = reporter.mb_per_second(benchmark_name("iconv", c));
    const double icu_rate = reporter.mb_per_second(benchmark_name("icu", c));
    if (ours <= 0 || iconv_rate <= 0 || icu_rate <= 0) continue;
    const double versus_faster = ours / std::max(iconv_rate, icu_rate);
    std::printf("%-16s %10.0f %10.0f %10.0f %9.2fx %9.2fx %8.2fx (%s %.1fx)\n", c.file, ours,
                iconv_rate, icu_rate, ours / iconv_rate, ours / icu_rate, versus_faster,
                versus_faster >= c.goal ? "meets" : "below", c.goal);
  }
  return 0;
}
