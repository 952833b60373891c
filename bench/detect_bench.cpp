// detect_encoding beside uchardet on the same 8 KiB samples of real Japanese text, and
// detect_encoding on whole ~1 MiB inputs, which must cost no more than their first 8 KiB.
//
//   detect_bench [benchmark options]     (corpus: $KELVRA_CORPUS_DIR or the build's)
//
// After the runs it prints how many times faster detect_encoding is than uchardet, and the
// ratio of the whole-input time to the 8 KiB time.
#include <benchmark/benchmark.h>
#include <uchardet.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "corpus.h"
#include "detect_encoding.h"

namespace kelvra::bench {
namespace {

constexpr std::size_t sample_size = 8192;
constexpr std::size_t samples_per_input = 8;

struct corpus_input {
  const char* file;
  encoding_kind kind;
};

const corpus_input inputs[] = {
    {"prose.sjis.txt", encoding_kind::shift_jis},
    {"prose.euc.txt", encoding_kind::euc_jp},
    {"thread.sjis.dat", encoding_kind::shift_jis},
    {"thread.euc.dat", encoding_kind::euc_jp},
};

// Eight 8 KiB samples spread over the input, each starting after a line end so that it begins
// with a whole character.
std::vector<byte_text> samples_of(const byte_text& whole) {
  std::vector<byte_text> samples;
  for (std::size_t k = 0; k < samples_per_input; ++k) {
    std::size_t start = whole.size() * k / samples_per_input;
    if (start > 0) start = whole.find('\n', start) + 1;
    samples.push_back(whole.substr(start, sample_size));
  }
  return samples;
}

void detect_samples(benchmark::State& state, const corpus_input& input) {
  const std::vector<byte_text> samples = samples_of(read_corpus_file(input.file));
  for (const byte_text& s : samples) {
    if (detect_encoding(s, default_sample_limit) != input.kind) {
      state.SkipWithError("detect_encoding gave a wrong answer");
      return;
    }
  }
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(detect_encoding(samples[k], default_sample_limit));
    k = (k + 1) % samples.size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sample_size));
}

void uchardet_samples(benchmark::State& state, const corpus_input& input) {
  const std::vector<byte_text> samples = samples_of(read_corpus_file(input.file));
  uchardet_t detector = uchardet_new();
  std::size_t k = 0;
  for (auto _ : state) {
    uchardet_reset(detector);
    uchardet_handle_data(detector, samples[k].data(), samples[k].size());
    uchardet_data_end(detector);
    benchmark::DoNotOptimize(uchardet_get_charset(detector));
    k = (k + 1) % samples.size();
  }
  state.SetLabel(uchardet_get_charset(detector));
  uchardet_delete(detector);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sample_size));
}

void detect_whole_input(benchmark::State& state, const corpus_input& input) {
  const byte_text whole = read_corpus_file(input.file);
  if (detect_encoding(whole, default_sample_limit) != input.kind) {
    state.SkipWithError("detect_encoding gave a wrong answer");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(detect_encoding(whole, default_sample_limit));
  state.SetLabel(std::to_string(whole.size()) + " bytes");
}

// Keeps the time per iteration of every run, for the ratios printed at the end.
class recording_reporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> nanoseconds;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        nanoseconds[run.benchmark_name()] =
            run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
            benchmark::GetTimeUnitMultiplier(run.time_unit);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace
}  // namespace kelvra::bench

int main(int argc, char** argv) {
  using namespace kelvra::bench;
  for (const corpus_input& input : inputs) {
    const std::string file = input.file;
    benchmark::RegisterBenchmark(("detect_encoding/8KiB/" + file).c_str(), detect_samples, input);
    benchmark::RegisterBenchmark(("uchardet/8KiB/" + file).c_str(), uchardet_samples, input);
    benchmark::RegisterBenchmark(("detect_encoding/whole/" + file).c_str(), detect_whole_input,
                                 input);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  recording_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\n%-16s %14s %14s %10s %16s %12s\n", "input", "detect ns/8KiB", "uchardet ns",
              "faster by", "detect ns/whole", "whole/8KiB");
  for (const corpus_input& input : inputs) {
    const std::string file = input.file;
    const auto find = [&](const std::string& name) {
      const auto it = reporter.nanoseconds.find(name);
      return it == reporter.nanoseconds.end() ? 0.0 : it->second;
    };
    const double ours = find("detect_encoding/8KiB/" + file),
                 theirs = find("uchardet/8KiB/" + file);
    const double whole = find("detect_encoding/whole/" + file);
    if (ours <= 0) continue;
    std::printf("%-16s %14.0f %14.0f %9.1fx %16.0f %12.2f\n", input.file, ours, theirs,
                theirs / ours, whole, whole / ours);
  }
  return 0;
}
