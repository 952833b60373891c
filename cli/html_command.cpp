// kelvra html FILE: the thread log as one HTML document in UTF-8, for Recoll and for reading.
// kelvra html --recoll-execm: the same for file after file, as Recoll's persistent handler.
#include <cstdio>

#include "arguments.h"
#include "commands.h"
#include "html_document.h"
#include "input_file.h"
#include "checked_log.h"
#include "recoll_execm.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace kelvra::cli {

int run_html(const arguments& args) {
  if (args.size() == 1 && args[0] == "--recoll-execm") return serve_recoll_execm();
  arguments files;
  const parsed command_line = parse_arguments(args, {}, files);
  if (command_line == parsed::help) return print_help();
  if (command_line == parsed::usage || files.size() != 1) return usage_error();

  const std::string& name = files[0];
  const checked_log read = read_checked_log(name);
  if (!read.refusal.empty()) {
    report_error(name, read.refusal);
    return 1;
  }
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  // Written as it is made; a failed write is reported once, at the end.
  thread_log_html(read.log).write(
      [](byte_view piece) { std::fwrite(piece.data(), 1, piece.size(), stdout); });
  return finish_output(0);
}

}  // namespace kelvra::cli
