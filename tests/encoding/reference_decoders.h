#pragma once
// Straightforward decoders written from the decoding rules, for the tests to compare the engines
// with. Their mappings come from the flat code lists in tools/mappings (the generators' inputs,
// written from the published codecs, not from the generated tables), kept in std::map; the
// EUC-JP one is derived from the code page 932 list by JIS row and cell.
#include <cstdint>
#include <map>
#include <string>

namespace kelvra::testing {

using mapping = std::map<std::uint16_t, char16_t>;

// Code page 932 without the user-defined area: single bytes 0xA1-0xDF and double-byte codes.
const mapping& cp932_reference_mapping();
// EUC-JP two-byte codes: SS2 katakana and the JIS X 0208 rows, by row and cell from cp932.
const mapping& eucjp_reference_mapping();
// JIS X 0212, keyed by the two bytes after 0x8F.
const mapping& jisx0212_reference_mapping();

std::u16string reference_decode_sjis(const std::string& bytes);
std::u16string reference_decode_euc(const std::string& bytes);

}  // namespace kelvra::testing
