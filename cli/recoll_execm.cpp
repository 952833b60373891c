#include "recoll_execm.h"

#include <cstdio>
#include <string>

#include "arguments.h"
#include "checked_log.h"
#include "html_document.h"
#include "input_file.h"
#include "recoll_message.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace kelvra::cli {

namespace {

bool write_bytes(byte_view bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
}

bool write_field_head(const char* name, std::size_t size) {
  return write_bytes(std::string(name) + ": " + std::to_string(size) + '\n');
}

bool write_empty_field(const char* name) { return write_field_head(name, 0); }

// The Document field, whose size comes first: the document is made twice, counted the first
// time and written the second, so that it is never held whole; its title and post numbers are
// taken once.
bool write_document_field(const thread_log& log) {
  const thread_log_html document(log);
  std::size_t size = 0;
  document.write([&](byte_view piece) { size += piece.size(); });
  if (!write_field_head("Document", size)) return false;
  bool written = true;
  document.write([&](byte_view piece) { written = written && write_bytes(piece); });
  return written;
}

// Writes the answer to one message; false when writing failed.
bool answer(const recoll_message& fields) {
  const auto file = fields.find("filename");
  if (file == fields.end() || file->second.empty()) {
    // Asked for the next document of the current file: a thread log is one document.
    if (!write_empty_field("Eofnow")) return false;
  } else if (const checked_log read = read_checked_log(file->second); !read.refusal.empty()) {
    // Recoll records the file as failed and indexes its name only.
    report_error(file->second, read.refusal);
    if (!write_empty_field("Fileerror")) return false;
  } else {
    if (!write_document_field(read.log)) return false;
    if (!write_field_head("Mimetype", 9) || !write_bytes("text/html") ||
        !write_empty_field("Eofnext"))
      return false;
  }
  return write_bytes("\n") && std::fflush(stdout) == 0;
}

}  // namespace

int serve_recoll_execm() {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  recoll_message fields;
  std::string problem;
  for (;;) {
    switch (read_recoll_message(stdin, fields, problem)) {
      case recoll_read::end:
        return 0;
      case recoll_read::broken:
        report_error("standard input", problem);
        return 1;
      case recoll_read::message:
        break;
    }
    if (!answer(fields)) return finish_output(1);
  }
}

}  // namespace kelvra::cli
