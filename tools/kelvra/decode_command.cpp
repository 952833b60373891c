// kelvra decode --from sjis|euc|auto [--to utf-8|utf-16le] [FILE|-]: writes the decoded text.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "arguments.h"
#include "commands.h"
#include "decode_as.h"
#include "detect_encoding.h"
#include "input_file.h"
#include "utf8_encode.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace kelvra::cli {

namespace {

// none means that --from was not given, which run_decode refuses; detected is the value for
// "auto".
enum class source { none, sjis, euc, detected };
enum class target { utf8, utf16le };

// The match is exact, case included; on false, from keeps its earlier value.
bool parse_source(const std::string& text, source& from) {
  if (text == "sjis") from = source::sjis;
  else if (text == "euc") from = source::euc;
  else if (text == "auto") from = source::detected;
  else return false;
  return true;
}

bool parse_target(const std::string& text, target& to) {
  if (text == "utf-8") to = target::utf8;
  else if (text == "utf-16le") to = target::utf16le;
  else return false;
  return true;
}

// The code units as bytes, low byte first; every unit as it is, unpaired surrogates included.
byte_text utf16le_bytes(utf16_view text) {
  byte_text out(text.size() * 2, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    // U+3042 becomes the bytes 0x42, 0x30, whatever the byte order of the machine.
    out[2 * i] = static_cast<char>(text[i] & 0xFF);
    out[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  return out;
}

bool write_stdout(const byte_text& bytes) {
#ifdef _WIN32
  // In text mode the runtime would write each 0x0A byte as 0x0D 0x0A, which would also put the
  // byte pairs of UTF-16 out of step.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  // fwrite may only have filled the buffer, so a full disk can show first at the flush; both
  // results count. Empty output writes 0 of 0 bytes and succeeds.
  return std::fflush(stdout) == 0 && written == bytes.size();
}

}  // namespace

// The whole input is read and decoded in memory before the first byte is written, so an input that
// is refused leaves standard output empty.
int run_decode(const arguments& args) {
  source from = source::none;
  target to = target::utf8;
  arguments files;
  const parsed command_line = parse_arguments(
      args,
      {{"--from", [&](const std::string& v) { return parse_source(v, from); }},
       {"--to", [&](const std::string& v) { return parse_target(v, to); }}},
      files);
  if (command_line == parsed::help) return print_help();
  if (command_line == parsed::usage) return usage_error();
  // The source has no default, unlike the target, so leaving out --from is a usage error even when
  // a file is named.
  if (from == source::none || files.size() > 1) return usage_error();

  const std::string name = files.empty() ? "-" : files[0];
  const input_file input = read_input(name);
  if (!input.ok) {
    report_error(name, input.reason);
    return 1;
  }
  // Detection runs only for "auto"; an encoding named by the user is taken as given, whatever the
  // bytes look like.
  const encoding_kind kind = from == source::sjis  ? encoding_kind::shift_jis
                            : from == source::euc ? encoding_kind::euc_jp
                                                  : detect_encoding(input.bytes, default_sample_limit);
  const std::optional<utf16_text> text = decode_as(kind, input.bytes);
  // This tests whether there is a text, not whether it has any length: an empty text that is
  // present goes on to be written.
  if (!text) {
    report_error(name, "not Shift_JIS or EUC-JP text (detected " + std::string(name_of(kind)) + ")");
    return 1;
  }
  if (!write_stdout(to == target::utf8 ? to_utf8(*text) : utf16le_bytes(*text))) {
    report_error("standard output", std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace kelvra::cli
