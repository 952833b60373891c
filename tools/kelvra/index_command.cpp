// kelvra index FILE...: what the indexing component would send the host for each file, as one
// JSON object per line: the six event properties, or the refusal with its HRESULT.
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "arguments.h"
#include "commands.h"
#include "deliver_record.h"
#include "file_facts.h"
#include "index_json.h"
#include "out_of_memory.h"
#include "property_sink.h"
#include "utf8_encode.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace kelvra::cli {

namespace {

// The event as one JSON object on its own line: each property a member, in the order added.
class json_event final : public property_sink {
 public:
  explicit json_event(std::string uri) : uri_(std::move(uri)) {}

  result_code add_property(std::u16string_view name, const property_value& value) override {
    switch (value.type) {
      case property_value::kind::path_as_given:
        line_.add_file_name(name, uri_);
        break;
      case property_value::kind::text:
        line_.add_text(name, value.text);
        break;
      case property_value::kind::date:
        line_.add_number(name, value.date);
        break;
      case property_value::kind::size:
        line_.add_size(name, value.size);
        break;
    }
    return s_ok;
  }

  result_code send() override { return s_ok; }

  const std::string& uri() const noexcept { return uri_; }
  std::string line() const { return line_.finish(); }

 private:
  std::string uri_;
  index_json_line line_;
};

// The line for one file, made by the rules HandleFile follows; true when the file is indexed.
// Otherwise reason says why, for the user.
bool index_file(const std::string& name, std::string& line, std::string& reason) {
  indexed_file file(name);
  json_event event(file.display_name());
  const index_outcome outcome = deliver_log_file(file, event);
  if (is_failure(outcome.result)) {
    line = refusal_json_line(event.uri(), outcome.description, outcome.result);
    if (outcome.description != nullptr) {
      reason = to_utf8(outcome.description);
    } else {
      reason = outcome.result == file_changed_while_read ? "changed while it was read"
                                                         : file.failure_reason();
    }
    return false;
  }
  line = event.line();
  return true;
}

}  // namespace

int run_index(const arguments& args) {
  arguments files;
  const parsed command_line = parse_arguments(args, {}, files);
  if (command_line == parsed::help) return print_help();
  if (command_line == parsed::usage) return usage_error();
  if (files.empty()) return usage_error();

#ifdef _WIN32
  // Lines end in LF alone, as on every other system.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  int status = 0;
  for (const std::string& name : files) {
    const int file_status = unless_out_of_memory(name, [&] {
      std::string line, reason;
      const bool indexed = index_file(name, line, reason);
      std::fwrite(line.data(), 1, line.size(), stdout);
      if (indexed) return 0;
      // After the line, so that both streams read in the same order when they are one.
      std::fflush(stdout);
      report_error(name, reason);
      return 1;
    });
    if (file_status != 0) status = 1;
  }
  return finish_output(status);
}

}  // namespace kelvra::cli
