// kelvra decode --from sjis|euc|auto [--to utf-8|utf-16le] [FILE|-]: writes the decoded text.
//
// The input goes through a block decoder a block at a time and each block's text is written
// before the next block is read, so memory does not grow with the input.
#include <bit>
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
  if (text == "sjis")
    from = source::sjis;
  else if (text == "euc")
    from = source::euc;
  else if (text == "auto")
    from = source::detected;
  else
    return false;
  return true;
}

bool parse_target(const std::string& text, target& to) {
  if (text == "utf-8")
    to = target::utf8;
  else if (text == "utf-16le")
    to = target::utf16le;
  else
    return false;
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

// Decodes first and then the rest of input, writing the text of each block as soon as it is
// made. Returns the exit status.
int decode_stream(block_decoder& decoder, const std::string& name, input_file& input,
                  byte_view first, text_output& output) {
  // The block's bytes, in memory reused from block to block.
  byte_text block(block_size, '\0');
  bool written = output.write(decoder.decode(first));
  while (written) {
    // Reading stops at the end of the input or at a read error: what was read is still decoded
    // and written, and the error is reported after it.
    const std::size_t got = input.read(block.data(), block_size);
    written = output.write(decoder.decode(byte_view(block.data(), got)));
    if (got < block_size) {
      // What is left unfinished at the end is replaced, after the last block's text; a short
      // write shows in the stream's error state, checked below.
      if (written) output.write(decoder.finish());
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
  std::optional<block_decoder> decoder = block_decoder_for(kind);
  if (!decoder) {
    report_error(name, not_japanese_reason(kind));
    return 1;
  }
  text_output output(to);
  return decode_stream(*decoder, name, input, first, output);
}

}  // namespace

int run_decode(const arguments& args) {
  source from = source::none;
  target to = target::utf8;
  arguments files;
  const parsed command_line =
      parse_arguments(args,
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
