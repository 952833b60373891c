#pragma once
// The subcommands of kelvra. Each gets the arguments after its own name and returns the exit
// status: 0 success, 1 a file could not be handled, 2 a usage error.
#include <string>
#include <vector>

namespace kelvra::cli {

using arguments = std::vector<std::string>;

// Prints the usage on standard output (for --help); returns 0.
int print_help();

// Exit status for a usage error, after the usage has been printed on standard error.
int usage_error();

// kelvra detect [--limit N] FILE...: one line "KIND<TAB>FILE" per file, a name that holds a
// control character quoted (quoted_name).
int run_detect(const arguments& args);

// kelvra decode --from sjis|euc|auto [--to utf-8|utf-16le] [FILE|-]: the decoded text on
// standard output, UTF-8 (the default) or UTF-16 little-endian.
int run_decode(const arguments& args);

// kelvra index FILE...: one JSON object per line per file, the event the indexing component
// would send for it or the refusal with its description and HRESULT.
int run_index(const arguments& args);

// kelvra html FILE: the thread log as one HTML document in UTF-8 on standard output, or the
// reason it is none. kelvra html --recoll-execm: the same for each file Recoll asks for, as
// its persistent handler.
int run_html(const arguments& args);

// kelvra archive index|search ...: the post archive (Linux).
int run_archive(const arguments& args);

}  // namespace kelvra::cli
