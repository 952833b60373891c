// The core used from many threads at once, as concurrent HandleFile calls use it: detection,
// whole-string and streamed decoding, read_thread_log and UTF-8 output over the same inputs in
// every thread. The threads start together, before anything else in this program has touched
// the constant tables, so even their first use is shared; every thread's results are compared
// with a single-threaded run made afterwards. Under ThreadSanitizer (the tsan preset) this is
// the core's race check.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "decode_euc_jp.h"
#include "decode_sjis_cp932.h"
#include "detect_encoding.h"
#include "euc_to_unicode_engine.h"
#include "log_template.h"
#include "sjis_cp932_to_unicode_engine.h"
#include "thread_log.h"
#include "utf8_encode.h"

namespace kelvra {
namespace {

using testing_support::bytes_of;
using namespace std::string_view_literals;

constexpr int thread_count = 16;
constexpr int rounds_per_thread = 3;

// Everything the core says about one input.
struct core_results {
  encoding_kind kind_in_sample = encoding_kind::none;
  encoding_kind kind_in_16_bytes = encoding_kind::none;
  utf16_text sjis_text;
  utf16_text euc_text;
  utf16_text sjis_streamed;
  utf16_text euc_streamed;
  encoding_kind log_kind = encoding_kind::none;
  thread_log_refusal log_refusal = thread_log_refusal::none;
  utf16_text log_content;
  utf16_text log_title;
  byte_text log_text_utf8;

  bool operator==(const core_results&) const = default;
};

// The engine fed in pieces of 7 bytes, so that sequences are cut at every offset.
template <class Engine>
utf16_text streamed(byte_view bytes) {
  Engine engine;
  for (std::size_t at = 0; at < bytes.size(); at += 7) {
    engine.pending_input.append(bytes.substr(at, 7));
    engine.translate();
  }
  engine.finish();
  return engine.output_text;
}

core_results run_core(byte_view bytes) {
  core_results r;
  r.kind_in_sample = detect_encoding(bytes, default_sample_limit);
  r.kind_in_16_bytes = detect_encoding(bytes, 16);
  r.sjis_text = decode_sjis_cp932(bytes);
  r.euc_text = decode_euc_jp(bytes);
  r.sjis_streamed = streamed<sjis_cp932_to_unicode_engine>(bytes);
  r.euc_streamed = streamed<euc_to_unicode_engine>(bytes);
  const thread_log log = read_thread_log(bytes);
  r.log_kind = log.kind;
  r.log_refusal = log.refusal;
  r.log_content = log.content();
  r.log_title = log.title();
  r.log_text_utf8 = to_utf8(log.text);
  return r;
}

// Seeded random bytes, high bytes and line ends more common than in uniform noise.
byte_text random_bytes(std::mt19937& random, std::size_t size) {
  std::uniform_int_distribution<int> kind(0, 9), any(0, 255), high(0x80, 0xFF), ascii(0x20, 0x7E);
  byte_text out;
  while (out.size() < size) {
    switch (kind(random)) {
      case 0:
        out += '\n';
        break;
      case 1:
        out += "<>";
        break;
      case 2:
        out += static_cast<char>(any(random));
        break;
      case 3:
      case 4:
      case 5:
        out += static_cast<char>(ascii(random));
        break;
      default:
        out += static_cast<char>(high(random));
        break;
    }
  }
  return out;
}

// Thread logs in both encodings (one well past the detector's sample), logs that are refused,
// and seeded random bytes.
std::vector<byte_text> inputs() {
  const std::string_view logs[] = {
      "@<>sage<>2007/03/15<>#<>%\n@<><>2007/03/15<>#<>\n"sv,
      "@<>sage<>2007/03/15<>#<>%\r\n#\r\n"sv,
      "@<>####<>%\n#\0#\n"sv,
      "@ #\n@<>#<>%\n"sv,
      "@<>#<>%"sv,
  };
  std::vector<byte_text> out;
  for (const encoding_kind kind : {encoding_kind::shift_jis, encoding_kind::euc_jp}) {
    for (const std::string_view log : logs) out.push_back(bytes_of(log, kind));
    std::string long_log = "@<>sage<>2007/03/15<>#<>%\n";
    while (long_log.size() < 3 * default_sample_limit) long_log += "@<><>2007/03/15<>###<>\n";
    out.push_back(bytes_of(long_log, kind));
  }
  out.push_back("name<>mail<>date<>body<>title\nbody\n");
  out.push_back(byte_text("\xFF\xFE<\0>\0\n\0", 8));
  std::mt19937 random(20070315);
  for (std::size_t size : {1, 2, 3, 17, 255, 256, 257, 1000, 4096, 9000, 20000}) {
    out.push_back(random_bytes(random, size));
  }
  return out;
}

TEST(concurrency, many_threads_get_the_single_threaded_results) {
  const std::vector<byte_text> all = inputs();
  std::vector<std::vector<core_results>> seen(thread_count);
  std::atomic<int> ready{0};
  std::atomic<int> disagreements{0};
  {
    std::vector<std::thread> threads;
    threads.reserve(thread_count);
    for (int t = 0; t < thread_count; ++t) {
      threads.emplace_back([&, t] {
        std::vector<core_results>& mine = seen[t];
        mine.resize(all.size());
        // Every thread waits for all the others, then begins at its own input.
        ready.fetch_add(1);
        while (ready.load() < thread_count) std::this_thread::yield();
        for (int round = 0; round < rounds_per_thread; ++round) {
          for (std::size_t k = 0; k < all.size(); ++k) {
            const std::size_t i = (k + static_cast<std::size_t>(t)) % all.size();
            core_results r = run_core(all[i]);
            if (round == 0)
              mine[i] = std::move(r);
            else if (!(r == mine[i]))
              disagreements.fetch_add(1);
          }
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
  }
  EXPECT_EQ(disagreements.load(), 0) << "a thread's later rounds differ from its first";

  for (std::size_t i = 0; i < all.size(); ++i) {
    const core_results alone = run_core(all[i]);
    for (int t = 0; t < thread_count; ++t) {
      EXPECT_TRUE(seen[t][i] == alone)
          << "input " << i << " (" << all[i].size() << " bytes), thread " << t;
    }
  }
  // The inputs reach both decoders' accepted logs, so the comparison covers real text.
  EXPECT_EQ(run_core(all[0]).log_refusal, thread_log_refusal::none);
  EXPECT_EQ(run_core(all[5]).log_kind, encoding_kind::shift_jis);
  EXPECT_EQ(run_core(all[11]).log_kind, encoding_kind::euc_jp);
}

}  // namespace
}  // namespace kelvra
