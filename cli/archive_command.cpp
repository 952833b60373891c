// kelvra archive index [--db FILE] FOLDER...: every post of the logs under the folders into the
// archive, a second run reading only what changed.
// kelvra archive search [--db FILE] [--json] [--limit N] [--] QUERY...: the posts the query
// matches, newest first, a line (or a JSON object) each.
// kelvra archive serve [--db FILE] [--port N] [--address A]: the archive's local site, until
// interrupted.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "archive.h"
#include "archive_server.h"
#include "arguments.h"
#include "commands.h"
#include "input_file.h"
#include "json_text.h"

namespace kelvra::cli {

namespace {

using namespace kelvra::archive;

// Opens the archive named by --db, or the user's; reports why not and gives none.
std::unique_ptr<database> open_archive(const std::string& db_path, open_mode mode) {
  try {
    // An empty db_path means that no --db was given, since the option setters refuse an empty
    // value. The default path is worked out inside the try, so an archive_error from that step is
    // reported the same way. The callers turn the null result into exit status 2.
    return database::open(db_path.empty() ? default_database_path() : db_path, mode);
  } catch (const archive_error& e) {
    std::fprintf(stderr, "kelvra: %s\n", e.what());
    return nullptr;
  }
}

// Text for a terminal or a log line: control characters (a log may hold escape sequences)
// become spaces.
void write_plain(std::string_view text) {
  for (const char c : text) {
    // Where char is signed, the bytes of Japanese UTF-8 text are negative and would pass the test
    // for being below 0x20. The cast keeps them at 0x80 and above, so they are written unchanged.
    const auto b = static_cast<unsigned char>(c);
    std::fputc(b < 0x20 || b == 0x7F ? ' ' : c, stdout);
  }
}

double megabytes(std::uint64_t bytes) { return static_cast<double>(bytes) / 1e6; }

// Progress on a terminal (standard error), one line written over; nothing elsewhere.
class index_report final : public index_observer {
 public:
  explicit index_report(bool terminal) : terminal_(terminal) {}

  void refused(const std::string& path, const std::string& reason) override {
    // The progress line has no newline, so it must be erased first or the message would run on
    // from it.
    clear_line();
    report_error(path, reason);
  }

  void progress(const index_progress& p) override {
    // Returning before shown_ is set also keeps clear_line silent when there is no terminal.
    if (!terminal_) return;
    const double seconds = elapsed();
    const double rate = seconds > 0 ? megabytes(p.bytes_done) / seconds : 0;
    std::fprintf(stderr, "\r%llu", static_cast<unsigned long long>(p.logs_done));
    if (p.logs_total > 0)
      std::fprintf(stderr, "/%llu", static_cast<unsigned long long>(p.logs_total));
    std::fprintf(stderr, " logs  %.1f", megabytes(p.bytes_done));
    if (p.bytes_total > 0) std::fprintf(stderr, "/%.1f", megabytes(p.bytes_total));
    std::fprintf(stderr, " MB  %.1f MB/s", rate);
    // The time left comes from the average rate since the start: 300 MB in 60 s is 5 MB/s, so 450
    // MB more shows as 1:30. The test keeps the difference from going below zero, which megabytes'
    // unsigned parameter could not hold, and keeps the division from meeting a zero rate.
    if (p.bytes_total > p.bytes_done && rate > 0) {
      const auto left = static_cast<long long>(megabytes(p.bytes_total - p.bytes_done) / rate);
      std::fprintf(stderr, "  %lld:%02lld left", left / 60, left % 60);
    }
    // Erases to the end of the line; otherwise a shorter line would leave the tail of a longer one
    // behind it.
    std::fputs("\x1b[K", stderr);
    shown_ = true;
  }

  void clear_line() {
    if (shown_) std::fputs("\r\x1b[K", stderr);
    shown_ = false;
  }

  double elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  bool terminal_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

int run_archive_index(const arguments& args) {
  std::string db_path;
  arguments folders;
  const parsed command_line = parse_arguments(
      args, {{"--db", [&](const std::string& v) { return !(db_path = v).empty(); }}}, folders);
  if (command_line == parsed::help) return print_help();
  if (command_line == parsed::usage || folders.empty()) return usage_error();
  const std::unique_ptr<database> db = open_archive(db_path, open_mode::write);
  if (!db) return 2;
  const bool terminal = isatty(STDERR_FILENO) == 1;
  index_report report(terminal);
  index_summary s;
  try {
    // Counting first is asked for just when the progress line is shown, as the totals and the time
    // left appear nowhere else here.
    s = index_folders(*db, folders, report, {.count_first = terminal});
  } catch (const archive_error& e) {
    report.clear_line();
    std::fprintf(stderr, "kelvra: %s\n", e.what());
    return 2;
  }
  // The summary goes to standard output, often the same terminal, so the progress line is cleared
  // before it.
  report.clear_line();
  std::printf(
      "%llu logs (%.1f MB read): %llu read, %llu unchanged, %llu removed, %llu refused; "
      "%llu posts written in %.1f s\n",
      static_cast<unsigned long long>(s.logs_found), megabytes(s.bytes_read),
      static_cast<unsigned long long>(s.logs_read),
      static_cast<unsigned long long>(s.logs_unchanged),
      static_cast<unsigned long long>(s.logs_removed),
      static_cast<unsigned long long>(s.logs_refused),
      static_cast<unsigned long long>(s.posts_written), report.elapsed());
  // Refused logs give status 1 with the summary still printed; status 2 is for an archive that
  // cannot be opened or an error that ends the run.
  return finish_output(s.logs_refused > 0 ? 1 : 0);
}

// Byte offsets of UTF-8 text as code points, which is how JSON readers count.
std::size_t code_points(std::string_view text, std::size_t bytes) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < bytes && i < text.size(); ++i) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts
    // characters. In "日本", six bytes long, byte offset 3 gives 1.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++n;
  }
  return n;
}

void write_json(const found_post& p) {
  std::string line = "{\"path\": ";
  append_json_file_name(p.path, line);
  const auto member = [&](const char* name, std::string_view value) {
    // The comma comes first because the path is already in the object when the first member is
    // added.
    line += ", \"";
    line += name;
    line += "\": ";
    append_json_string(value, line);
  };
  member("board", p.board);
  member("thread_key", p.thread_key);
  member("title", p.title);
  line += ", \"number\": ";
  append_json_number(std::uint64_t{p.number}, line);
  member("name", p.name);
  member("mail", p.mail);
  member("date", p.date);
  member("id", p.id);
  member("snippet", p.snippet);
  line += ", \"marks\": [";
  for (std::size_t k = 0; k < p.marks.size(); ++k) {
    if (k > 0) line += ", ";
    line += '[';
    // A mark is written as its start and its end, not its length, with the end just past the
    // match. In "日本語", a mark at byte offset 3 with length 6 becomes [1, 3].
    append_json_number(std::uint64_t{code_points(p.snippet, p.marks[k].offset)}, line);
    line += ", ";
    append_json_number(std::uint64_t{code_points(p.snippet, p.marks[k].offset + p.marks[k].length)},
                       line);
    line += ']';
  }
  line += "]}\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
}

// board/key #N date ID:id name 「title」 snippet, the matches bold on a terminal and in
// brackets elsewhere.
void write_line(const found_post& p, bool terminal) {
  write_plain(p.board);
  std::fputc('/', stdout);
  write_plain(p.thread_key);
  std::printf(" #%u ", p.number);
  write_plain(p.date);
  if (!p.id.empty()) {
    std::fputs(" ID:", stdout);
    write_plain(p.id);
  }
  std::fputc(' ', stdout);
  write_plain(p.name);
  std::fputs(" 「", stdout);
  write_plain(p.title);
  std::fputs("」 ", stdout);
  // The end of the last mark written. Marks must be in rising order and must not overlap, or
  // m.offset - at would wrap round and write the rest of the snippet. With one mark at 3 of length
  // 6 in 12 bytes, the pieces are 0-3, 3-9 and 9-12.
  std::size_t at = 0;
  for (const text_mark& m : p.marks) {
    write_plain(std::string_view(p.snippet).substr(at, m.offset - at));
    // Written directly, as write_plain would turn the escape character into a space.
    std::fputs(terminal ? "\x1b[1m" : "[", stdout);
    write_plain(std::string_view(p.snippet).substr(m.offset, m.length));
    std::fputs(terminal ? "\x1b[0m" : "]", stdout);
    at = m.offset + m.length;
  }
  write_plain(std::string_view(p.snippet).substr(at));
  std::fputc('\n', stdout);
}

int run_archive_search(const arguments& args) {
  std::string db_path;
  bool json = false;
  std::size_t limit = 0;
  arguments words;
  const parsed command_line =
      parse_arguments(args,
                      {{"--db", [&](const std::string& v) { return !(db_path = v).empty(); }},
                       {"--limit",
                        [&](const std::string& v) {
                          char* end = nullptr;
                          limit = std::strtoull(v.c_str(), &end, 10);
                          // The end check refuses "10x". Zero is refused because it stands for no
                          // limit inside this function.
                          return !v.empty() && *end == '\0' && limit > 0;
                        }}},
                      words, {{"--json", json}}, true);
  if (command_line == parsed::help) return print_help();
  if (command_line == parsed::usage || words.empty()) return usage_error();
  std::string text;
  // Words joined by one space make the same query whether or not the shell was given them in
  // quotes.
  for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
  search_query query;
  try {
    // Parsed before the archive is opened, so a bad query is reported without touching the
    // database.
    query = parse_query(text);
  } catch (const query_error& e) {
    std::fprintf(stderr, "kelvra: bad query: %s\n", e.what());
    return 2;
  }
  const std::unique_ptr<database> db = open_archive(db_path, open_mode::read);
  if (!db) return 2;
  const bool terminal = isatty(STDOUT_FILENO) == 1;
  std::size_t found = 0;
  try {
    search_each(*db, query, [&](const found_post& p) {
      if (json) {
        write_json(p);
      } else {
        write_line(p, terminal);
      }
      // False ends the search. With a limit of 3 that is at the third post; with 0 the count,
      // already at least 1, does not match.
      return ++found != limit;
    });
  } catch (const archive_error& e) {
    // Sends out the posts already found before the error message, since standard output may be
    // buffered and standard error is not.
    std::fflush(stdout);
    std::fprintf(stderr, "kelvra: %s\n", e.what());
    return 2;
  }
  // As with grep, 0 means something matched, 1 nothing, and 2 an error.
  return finish_output(found > 0 ? 0 : 1);
}

int run_archive_serve(const arguments& args) {
  archive_page::server_options options;
  arguments rest;
  const parsed command_line = parse_arguments(
      args,
      {{"--db", [&](const std::string& v) { return !(options.database_path = v).empty(); }},
       {"--address", [&](const std::string& v) { return !(options.address = v).empty(); }},
       {"--port",
        [&](const std::string& v) {
          char* end = nullptr;
          const unsigned long port = std::strtoul(v.c_str(), &end, 10);
          options.port = static_cast<int>(port);
          // strtoul accepts a minus sign and wraps the value, so the sign is tested separately
          // from the range.
          return !v.empty() && *end == '\0' && v[0] != '-' && port <= 65535;
        }}},
      rest);
  if (command_line == parsed::help) return print_help();
  if (command_line == parsed::usage || !rest.empty()) return usage_error();
  try {
    if (options.database_path.empty()) options.database_path = default_database_path();
  } catch (const archive_error& e) {
    std::fprintf(stderr, "kelvra: %s\n", e.what());
    return 2;
  }
  // Interrupts and terminations are taken by one thread, which stops the server; the server's
  // threads, made after this, never see them.
  sigset_t stopping;
  sigemptyset(&stopping);
  sigaddset(&stopping, SIGINT);
  sigaddset(&stopping, SIGTERM);
  sigaddset(&stopping, SIGHUP);
  // A blocked signal stays pending until sigwait takes it, so an interrupt that comes before the
  // stopper thread exists is not lost. Left unblocked, it would end the process by its default
  // action.
  pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
  std::unique_ptr<archive_page::archive_server> server;
  try {
    server = std::make_unique<archive_page::archive_server>(options);
  } catch (const archive_error& e) {
    std::fprintf(stderr, "kelvra: %s\n", e.what());
    return 2;
  } catch (const archive_page::listen_error& e) {
    std::fprintf(stderr, "kelvra: %s\n", e.what());
    return 2;
  }
  std::printf("%s\n", server->address().c_str());
  // run blocks until the server stops, so without the flush a program reading this line through a
  // pipe would not see it until then.
  std::fflush(stdout);
  std::thread stopper([&] {
    int signal_number = 0;
    sigwait(&stopping, &signal_number);
    // Also reached after run has returned by itself, through the SIGHUP sent below, so stop must
    // accept a server that has already ended.
    server->stop();
  });
  const bool served = server->run();
  // Wakes it when the server ended by itself: SIGHUP is one of the signals it waits for.
  pthread_kill(stopper.native_handle(), SIGHUP);
  // The thread uses stopping and server by reference, so it must finish before they go; destroying
  // a std::thread that is still joinable would also terminate the process.
  stopper.join();
  if (!served) {
    std::fprintf(stderr, "kelvra: the server at %s stopped listening\n", server->address().c_str());
    return 2;
  }
  return 0;
}

}  // namespace

int run_archive(const arguments& args) {
  // Must come first: begin() + 1 and args[0] need at least one argument.
  if (args.empty()) return usage_error();
  const arguments rest(args.begin() + 1, args.end());
  if (args[0] == "index") return run_archive_index(rest);
  if (args[0] == "search") return run_archive_search(rest);
  if (args[0] == "serve") return run_archive_serve(rest);
  if (args[0] == "--help" || args[0] == "-h") return print_help();
  return usage_error();
}

}  // namespace kelvra::cli
