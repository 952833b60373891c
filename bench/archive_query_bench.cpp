// Query latency of the archive: each query of a fixed set asked REPEAT times for its first page
// of 20 posts (what the page shows) in one process, as the archive's own functions answer it;
// prints each query's median and the median and 99th percentile of all the times, in ms.
//   archive_query_bench DATABASE REPEAT QUERY...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive.h"

namespace {

double percentile(std::vector<double> times, double p) {
  std::sort(times.begin(), times.end());
  const std::size_t k = std::min(times.size() - 1, static_cast<std::size_t>(p * times.size()));
  return times[k];
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kelvra::archive;
  if (argc < 4) {
    std::fputs("usage: archive_query_bench DATABASE REPEAT QUERY...\n", stderr);
    return 2;
  }
  const auto db = database::open(argv[1], open_mode::read);
  const int repeat = std::atoi(argv[2]);
  std::vector<double> all;
  for (int q = 3; q < argc; ++q) {
    const search_query query = parse_query(argv[q]);
    std::vector<double> times;
    std::size_t found = 0;
    for (int r = 0; r < repeat; ++r) {
      const auto start = std::chrono::steady_clock::now();
      found = search(*db, query, {.skip = 0, .count = 20}).posts.size();
      times.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
    }
    all.insert(all.end(), times.begin(), times.end());
    std::printf("query\t%s\t%zu\t%.3f\n", argv[q], found, percentile(times, 0.5));
  }
  std::printf("all\tmedian\t%.3f\tp99\t%.3f\n", percentile(all, 0.5), percentile(all, 0.99));
  return 0;
}
