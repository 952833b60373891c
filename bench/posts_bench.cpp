// The posts of hostile thread logs, in-process: kelvra html's document (thread_log_html,
// counted, not kept), the Recoll handler's answer (the document counted, then written) and the
// search filter's chunks (log_chunks), on logs of 64 KiB, 256 KiB and 1 MiB whose body is one
// pattern repeated: tags that never close, quotes that hop over each other's tags,
// one-character posts, ampersands, quotes that all become links, したらば posts that all have
// one number; beside them an ordinary log of real posts. Work linear in the log gives the same
// time per MiB at every size.
//
//   posts_bench [benchmark options]
//
// The counter s_per_MiB is the time per MiB of log; the goal is that it stays within a factor
// of two from the smallest log to the largest for every pattern.
#include <benchmark/benchmark.h>

#include <string>

#include "html_document.h"
#include "log_chunks.h"
#include "thread_log.h"

namespace kelvra::bench {
namespace {

// The start of a 2ch log: a first line with a Japanese title (so that it is detected as
// Shift_JIS), then a post whose message is the unit repeated.
constexpr char two_channel_start[] =
    "\x96\xBC\x96\xB3<><>2007/03/15<>\x8D\xA1\x93\xFA<>\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x58"
    "\x83\x8C\x83\x62\x83\x68\nn<>m<>d<>";
// The first line of a したらば log, whose units are whole lines of its layout.
constexpr char shitaraba_start[] =
    "1<>\x96\xBC\x96\xB3<><>2010/05/05(\x90\x85) 05:05:05<>\x8D\xA1\x93\xFA<>\x93\xFA\x96\x7B"
    "\x8C\xEA\x82\xCC\x83\x58\x83\x8C\x83\x62\x83\x68<>abcd1234\n";

struct pattern {
  const char* name;
  const char* unit;  // the body, repeated
  const char* start = two_channel_start;
};

const pattern patterns[] = {
    {"unclosed_tags", "<a"},
    {"hopping_quotes", "<a\"<a'"},
    {"one_character_posts", "a\n"},
    {"ampersands", "&"},
    {"quote_links", ">>1,2 "},
    {"real_posts",
     "\x96\xBC\x96\xB3\x82\xB5\x82\xB3\x82\xF1<>sage<>2007/03/15(\x96\xD8) 15:00:00 ID:Kel1vraA<> "
     "\x8D\xA1\x93\xFA\x82\xCD\x82\xA2\x82\xA2\x93\x56\x8B\x43\x82\xC5\x82\xB7\x82\xCB\x81\x42 <br> "
     "<a href=\"../test/read.cgi/tech/1173938400/2\" target=\"_blank\">&gt;&gt;2</a> &amp; &quot;x&quot; <>\n"},
    // Every post of one number, as a damaged log may give them: each one's id its own.
    {"shitaraba_posts",
     "2<>\x96\xBC\x96\xB3\x82\xB5\x82\xB3\x82\xF1<>sage<>2010/05/05(\x90\x85) 05:10:00<> "
     "\x8D\xA1\x93\xFA\x82\xCD\x82\xA2\x82\xA2\x93\x56\x8B\x43\x82\xC5\x82\xB7\x82\xCB\x81\x42 <br> "
     "&gt;&gt;1 <><>efgh5678\n",
     shitaraba_start},
};

constexpr std::size_t sizes[] = {64 * 1024, 256 * 1024, 1024 * 1024};

// A Shift_JIS log of exactly size bytes: the pattern's start, then its unit repeated, cut to
// fit, ending in LF.
thread_log hostile_log(const pattern& p, std::size_t size) {
  byte_text bytes = p.start;
  while (bytes.size() < size) bytes += p.unit;
  bytes.resize(size - 1);
  bytes += '\n';
  thread_log log = read_thread_log(bytes);
  if (log.refusal != thread_log_refusal::none) std::abort();
  return log;
}

void set_time_per_mib(benchmark::State& state, std::size_t size) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  state.counters["s_per_MiB"] =
      benchmark::Counter(static_cast<double>(state.iterations() * size) / (1 << 20),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void html_document(benchmark::State& state, const pattern& p, std::size_t size) {
  const thread_log log = hostile_log(p, size);
  std::size_t document = 0;
  for (auto _ : state) {
    document = 0;
    cli::thread_log_html(log).write([&](byte_view piece) { document += piece.size(); });
    benchmark::DoNotOptimize(document);
  }
  set_time_per_mib(state, size);
  state.counters["document_MiB"] = static_cast<double>(document) / (1 << 20);
}

// The Recoll handler's answer: the document counted, then made again and written.
void recoll_document(benchmark::State& state, const pattern& p, std::size_t size) {
  const thread_log log = hostile_log(p, size);
  for (auto _ : state) {
    std::size_t counted = 0, written = 0;
    const cli::thread_log_html document(log);
    document.write([&](byte_view piece) { counted += piece.size(); });
    document.write([&](byte_view piece) { written += piece.size(); });
    benchmark::DoNotOptimize(counted + written);
  }
  set_time_per_mib(state, size);
}

void filter_chunks(benchmark::State& state, const pattern& p, std::size_t size) {
  const thread_log log = hostile_log(p, size);
  for (auto _ : state) benchmark::DoNotOptimize(log_chunks(log));
  set_time_per_mib(state, size);
}

const bool registered = [] {
  for (const pattern& p : patterns) {
    for (const std::size_t size : sizes) {
      const std::string suffix = std::string(p.name) + "/" + std::to_string(size / 1024) + "KiB";
      benchmark::RegisterBenchmark(("html_document/" + suffix).c_str(), html_document, p, size)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("recoll_document/" + suffix).c_str(), recoll_document, p, size)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("filter_chunks/" + suffix).c_str(), filter_chunks, p, size)
          ->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

}  // namespace
}  // namespace kelvra::bench

BENCHMARK_MAIN();
