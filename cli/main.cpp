// kelvra: detect, decode, index and show 2ch thread logs from the command line.
#include <cstdio>
#include <new>
#include <string>
#include <string_view>

#include "commands.h"

#ifdef _WIN32
#include "windows_file_name.h"
#endif

namespace kelvra::cli {

namespace {

// Printed by both print_help and usage_error. The archive block is left out on Windows under the
// same condition as the archive row of commands, so a change to one belongs in the other too.
constexpr const char usage_text[] =
    "usage: kelvra COMMAND [OPTIONS] [FILE...]\n"
    "\n"
    "commands:\n"
    "  detect [--limit N] FILE...  print the encoding of each file, judged by its first N bytes\n"
    "                            (default 8192), as KIND<TAB>FILE; - is standard input\n"
    "  decode --from sjis|euc|auto [--to utf-8|utf-16le] [FILE]\n"
    "                            write the text of FILE (default: standard input) decoded\n"
    "                            from Shift_JIS or EUC-JP, or detected, as UTF-8 or UTF-16LE\n"
    "  index FILE...             print, as one JSON object per line, the event the indexing\n"
    "                            component would send for each thread log, or its refusal\n"
    "  html FILE                 write the thread log as one HTML document in UTF-8: its title,\n"
    "                            then each post's name, mail, date and message as plain text\n"
    "  html --recoll-execm       serve Recoll as its persistent handler on standard input\n"
    "                            and output: one HTML document per file it names\n"
#ifndef _WIN32
    "  archive index [--db FILE] FOLDER...\n"
    "                            put every post of the logs under the folders into the archive\n"
    "                            (default $XDG_DATA_HOME/kelvra/archive.sqlite); a second run\n"
    "                            reads only the logs added or changed\n"
    "  archive search [--db FILE] [--json] [--limit N] [--] QUERY...\n"
    "                            print the posts the query matches, newest first\n"
    "  archive serve [--db FILE] [--address A] [--port N]\n"
    "                            serve the archive's pages (search, threads, boards, days) at\n"
    "                            http://127.0.0.1:8023/ or the address and port named\n"
    "                            (port 0: any free one); Ctrl-C stops it\n"
#endif
    "  --help                    print this text\n";

// The name is matched whole against the first argument; run gets the arguments after it, and what
// it returns becomes the exit status.
struct command {
  std::string_view name;
  int (*run)(const arguments&);
};

// Searched from the top by run_command_line, so a new command needs a row here to be found and a
// paragraph in usage_text to be known.
constexpr command commands[] = {
    {"detect", run_detect},   {"decode", run_decode}, {"index", run_index}, {"html", run_html},
#ifndef _WIN32
    {"archive", run_archive},
#endif
};

}  // namespace

int print_help() {
  std::fputs(usage_text, stdout);
  return 0;
}

// Standard error and status 2 keep a wrong command line apart from running out of memory, which
// gives 1 below, and leave standard output empty for a program reading it.
int usage_error() {
  std::fputs(usage_text, stderr);
  return 2;
}

}  // namespace kelvra::cli

namespace {

// Runs the command that the program's first argument names; argument_at(i) gives argument i in
// UTF-8.
int run_command_line(int argc, const auto& argument_at) {
  using namespace kelvra::cli;
  // argument_at(1) may be asked for only from two arguments up, since argument 0 is the program
  // itself.
  if (argc < 2) return usage_error();
  // The commands report running out of memory for each file; this is for what comes before.
  try {
    const std::string name = argument_at(1);
    // Only the first position counts here: in "detect --help" the option goes to run_detect.
    if (name == "--help" || name == "-h") return print_help();
    for (const command& c : commands) {
      if (c.run == nullptr || c.name != name) continue;
      arguments args;
      // Starts after the command's name: "kelvra detect --limit 100 a" has argc 5 and gives the
      // command --limit, 100 and a.
      for (int i = 2; i < argc; ++i) args.push_back(argument_at(i));
      return c.run(args);
    }
  } catch (const std::bad_alloc&) {
    // A fixed text, so reporting the failure builds no string.
    std::fputs("kelvra: out of memory\n", stderr);
    return 1;
  }
  return usage_error();
}

}  // namespace

#ifdef _WIN32
// Windows gives the arguments in UTF-16, so names in any script arrive whole; the commands take
// them in UTF-8.
int wmain(int argc, wchar_t** argv) {
  // Each argument is converted when asked for, inside the try block, so running out of memory
  // there is reported too.
  return run_command_line(argc, [argv](int i) { return kelvra::utf8_file_name(argv[i]); });
}
#else
int main(int argc, char** argv) {
  return run_command_line(argc, [argv](int i) { return std::string(argv[i]); });
}
#endif
