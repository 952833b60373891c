// kelvra decode --from sjis|euc|auto [--to utf-8|utf-16le] [FILE|-]: writes the decoded text.
//
// The input goes through a decoding engine a block at a time and each block's text is written
// before the next block is read, so memory does not grow with the input.
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <variant>

#include "arguments.h"
#include "commands.h"
#include "decode_as.h"
#include "detect_encoding.h"
#include "input_file.h"
#include "out_of_memory.h"
#include "utf8_encode.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace kelvra::cli {

namespace {

enum class source { none, sjis, euc, detected };
enum class target { utf8, utf16le };

// Bytes read and decoded at a time: large enough that reading, the engine call and writing
// cost little beside the decoding, small enough to stay in the caches.
constexpr std::size_t block_size = 256 * 1024;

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

// Standard output taking decoded text block by block, in the form asked for.
class text_output {
 public:
  explicit text_output(target to) : to_(to) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
  }

  // Writes text; false when standard output took less than all of it. The decoders make no
  // surrogates, so no pair is ever split between two blocks.
  bool write(utf16_view text) {
    if (to_ == target::utf16le && std::endian::native == std::endian::little) {
      // The code units as they lie in memory are already the bytes, low byte first.
      return std::fwrite(text.data(), sizeof(char16_t), text.size(), stdout) == text.size();
    }
    bytes_.clear();
    if (to_ == target::utf8) {
      append_utf8(text, bytes_);
    } else {
      for (const char16_t unit : text) {
        bytes_ += static_cast<char>(unit & 0xFF);
        bytes_ += static_cast<char>(unit >> 8);
      }
    }
    return std::fwrite(bytes_.data(), 1, bytes_.size(), stdout) == bytes_.size();
  }

  bool flush() { return std::fflush(stdout) == 0; }

 private:
  target to_;
  byte_text bytes_;  // the encoded block, reused from block to block
};

// Decodes first and then the rest of input through a fresh engine, writing the text of each
// block as soon as it is made. Returns the exit status.
template <class Engine>
int decode_stream(Engine& engine, const std::string& name, input_file& input, byte_text first,
                  text_output& output) {
  engine.pending_input = std::move(first);
  // Each block's text, decoded straight into memory reused from block to block: one unit at
  // most for each byte.
  utf16_text units;
  for (;;) {
    // The block is read straight behind what the engine kept pending. Reading stops at the
    // end of the input or at a read error: what was read is still decoded and written, and
    // the error is reported after it.
    byte_text& pending = engine.pending_input;
    const std::size_t kept = pending.size();
    pending.resize(kept + block_size);
    const std::size_t got = input.read(pending.data() + kept, block_size);
    pending.resize(kept + got);
    if (units.size() < pending.size()) units.resize(pending.size());
    const decoded_span decoded = Engine::translate_into(pending, units.data());
    pending.erase(0, decoded.bytes);
    if (!output.write(utf16_view(units.data(), decoded.units))) break;
    if (got < block_size) {
      // What is left unfinished at the end is replaced, after the last block's text; a short
      // write shows in the stream's error state, checked below.
      engine.finish();
      output.write(engine.output_text);
      break;
    }
  }
  if (!output.flush() || std::ferror(stdout)) {
    report_error("standard output", std::strerror(errno));
    return 1;
  }
  if (input.failed()) {
    report_error(name, input.failure());
    return 1;
  }
  return 0;
}

int decode_file(const std::string& name, source from, target to) {
  input_file input(name);
  byte_text first;
  if (input.failed()) {
    report_error(name, input.failure());
    return 1;
  }
  encoding_kind kind = from == source::sjis ? encoding_kind::shift_jis : encoding_kind::euc_jp;
  if (from == source::detected) {
    // Only the sample is held back for detection; it is then decoded ahead of the rest.
    if (!input.read_at_most(default_sample_limit, first)) {
      report_error(name, input.failure());
      return 1;
    }
    kind = detect_encoding(first, default_sample_limit);
  }
  decoding_engine engine = decoding_engine_for(kind);
  if (std::holds_alternative<std::monostate>(engine)) {
    report_error(name, "not Shift_JIS or EUC-JP text (detected " + std::string(name_of(kind)) + ")");
    return 1;
  }
  text_output output(to);
  return std::visit(
      [&](auto& chosen) -> int {
        if constexpr (std::is_same_v<std::decay_t<decltype(chosen)>, std::monostate>) {
          return 1;
        } else {
          return decode_stream(chosen, name, input, std::move(first), output);
        }
      },
      engine);
}

}  // namespace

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
  if (from == source::none || files.size() > 1) return usage_error();

  const std::string name = files.empty() ? "-" : files[0];
  return unless_out_of_memory(name, [&] { return decode_file(name, from, to); });
}

}  // namespace kelvra::cli
