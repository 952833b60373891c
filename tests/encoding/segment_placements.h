#pragma once
// A sequence checked against the reference decoder alone, followed by more text, and at every
// place where the decoding kernel's segments take it: after an ASCII run that ends before, at
// and after a segment's ASCII part, at every slot of the run of pairs after it, and with enough
// text behind it that the segment loop, not the last bytes' loop, decodes it. The places come
// from the segment's constants, so they cover every slot whatever the constants are.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "decode_kernel.h"
#include "text.h"

namespace kelvra::testing {

class segment_placements {
 public:
  using decoder = utf16_text (*)(byte_view);
  using reference_decoder = std::u16string (*)(const std::string&);

  // pair is a mapped two-byte character of the encoding.
  segment_placements(const std::string& pair, decoder decode, reference_decoder reference)
      : decode_(decode), reference_(reference) {
    for (const std::size_t ascii : ascii_runs) {
      for (std::size_t slot = 0; slot < segment_pairs; ++slot) {
        std::string before(ascii, 'a');
        for (std::size_t k = 0; k < slot; ++k) before += pair;
        // The text before the sequence ends in a whole character, so it decodes by itself.
        places_.push_back({ascii, slot, before, reference(before)});
      }
    }
    after_ = pair + std::string(segment_bytes + 8, 'z');
  }

  // Whether sequence decodes as the reference decodes it, everywhere.
  ::testing::AssertionResult decodes_as_reference(const std::string& sequence) {
    for (const std::string& text : {sequence, sequence + "0123456789abcdefghij"}) {
      if (decode_(text) != reference_(text))
        return ::testing::AssertionFailure() << "alone or before ASCII";
    }
    // What the sequence and the text after it decode to, wherever they stand.
    const std::u16string from_sequence = reference_(sequence + after_);
    for (const place& at : places_) {
      text_.assign(at.before).append(sequence).append(after_);
      expected_.assign(at.decoded_before).append(from_sequence);
      if (decode_(text_) != expected_) {
        return ::testing::AssertionFailure()
               << "after " << at.ascii << " ASCII bytes, at pair slot " << at.slot;
      }
    }
    return ::testing::AssertionSuccess();
  }

 private:
  static constexpr std::array<std::size_t, 5> ascii_runs = {0, 1, segment_ascii - 1, segment_ascii,
                                                            segment_ascii + 1};
  struct place {
    std::size_t ascii;
    std::size_t slot;
    std::string before;
    std::u16string decoded_before;
  };

  decoder decode_;
  reference_decoder reference_;
  std::vector<place> places_;
  std::string after_;
  std::string text_;
  std::u16string expected_;
};

}  // namespace kelvra::testing
