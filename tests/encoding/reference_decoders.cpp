/*
 * Decodes Shift_JIS and EUC-JP one sequence at a time, looking each multi-byte code up in an
 * ordered map and writing a question mark for a code the map lacks. Two of the maps are read from
 * text lists; the EUC-JP one is computed from the code page 932 map, so its first use loads that
 * list too. Each map is a function-local static, built on the first call and shared by reference
 * afterwards.
 */
#include "reference_decoders.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kelvra::testing {

namespace {

mapping read_mapping(const char* file_name) {
  const std::string path = std::string(KELVRA_MAPPINGS_DIR) + "/" + file_name;
  std::ifstream in(path);
  // Throwing keeps a missing list from passing as an empty map, with which every lookup would give
  // a question mark.
  if (!in) throw std::runtime_error("cannot read " + path);
  mapping result;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    unsigned code = 0, unit = 0;
    std::istringstream fields(line);
    // Both numbers are read as hexadecimal, with or without 0x; the rest of the line is ignored.
    fields >> std::hex >> code >> unit;
    result[static_cast<std::uint16_t>(code)] = static_cast<char16_t>(unit);
  }
  return result;
}

// The Shift_JIS code of JIS row r, cell c.
std::uint16_t sjis_code(int row, int cell) {
  // Two rows share a lead byte. Row 62 gets 0x9F and row 63 gets 0xE0, which steps over the
  // single-byte katakana.
  const int lead = (row - 1) / 2 + (row <= 62 ? 0x81 : 0xC1);
  // Odd rows take the lower trail bytes and skip 0x7F after cell 63; even rows start at 0x9F. Row
  // 4, cell 2 gives lead 0x82 and trail 0xA0.
  const int trail = row % 2 == 1 ? cell + (cell <= 63 ? 0x3F : 0x40) : cell + 0x9E;
  return static_cast<std::uint16_t>(lead << 8 | trail);
}

std::u16string decode_with(const mapping& table, std::uint16_t key) {
  const auto found = table.find(key);
  return found == table.end() ? u"?" : std::u16string(1, found->second);
}

unsigned byte_at(const std::string& bytes, std::size_t i) {
  // The cast matters where char is signed: 0x82 would otherwise turn into a huge unsigned value
  // and miss every range test.
  return static_cast<unsigned char>(bytes[i]);
}

}  // namespace

const mapping& cp932_reference_mapping() {
  static const mapping table = [] {
    mapping result = read_mapping("cp932.txt");
    // The user-defined area, which code page 932 maps to private-use units, is left out.
    std::erase_if(result,
                  [](const auto& entry) { return entry.first >= 0xF040 && entry.first <= 0xF9FC; });
    return result;
  }();
  return table;
}

const mapping& eucjp_reference_mapping() {
  static const mapping table = [] {
    mapping result;
    for (unsigned b = 0xA1; b <= 0xDF; ++b)
      result[static_cast<std::uint16_t>(0x8E00 | b)] = char16_t(0xFF61 + b - 0xA1);
    for (int row = 1; row <= 94; ++row) {
      for (int cell = 1; cell <= 94; ++cell) {
        const auto found = cp932_reference_mapping().find(sjis_code(row, cell));
        if (found != cp932_reference_mapping().end()) {
          // The same row and cell, each plus 0xA0: row 4, cell 2 is stored under 0xA4A2. Cells
          // without a code page 932 character get no entry.
          result[static_cast<std::uint16_t>((row + 0xA0) << 8 | (cell + 0xA0))] = found->second;
        }
      }
    }
    // Repeats of JIS X 0208 characters in the NEC row and the last IBM row.
    for (std::uint16_t repeat :
         {0xADF0, 0xADF1, 0xADF2, 0xADF5, 0xADF6, 0xADF7, 0xADFA, 0xADFB, 0xADFC, 0xFCFB}) {
      result.erase(repeat);
    }
    return result;
  }();
  return table;
}

const mapping& jisx0212_reference_mapping() {
  static const mapping table = read_mapping("jisx0212.txt");
  return table;
}

std::u16string reference_decode_sjis(const std::string& bytes) {
  std::u16string out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned b = byte_at(bytes, i);
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    if (lead) {
      if (i + 1 == bytes.size()) {
        out += u"?";
        break;
      }
      const unsigned t = byte_at(bytes, i + 1);
      if (t < 0x40 || t == 0x7F || t > 0xFC) {
        out += u"?";
        // Only the lead is consumed, so the byte after it is decoded afresh: 81 20 gives a
        // question mark and a space.
        i += 1;
      } else {
        out += decode_with(cp932_reference_mapping(), static_cast<std::uint16_t>(b << 8 | t));
        i += 2;
      }
    } else if (b >= 0xA1 && b <= 0xDF) {
      out += char16_t(0xFF61 + b - 0xA1);
      i += 1;
    } else {
      // ASCII and the bytes outside both ranges, such as 0x80 or 0xA0, become the unit of the same
      // value.
      out += char16_t(b);
      i += 1;
    }
  }
  return out;
}

std::u16string reference_decode_euc(const std::string& bytes) {
  std::u16string out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned b = byte_at(bytes, i);
    const bool lead = b == 0x8E || (b >= 0x90 && b <= 0x9F) || (b >= 0xA1 && b <= 0xFE);
    if (lead) {
      if (i + 1 == bytes.size()) {
        out += u"?";
        break;
      }
      const unsigned t = byte_at(bytes, i + 1);
      if (t < 0x40 || t == 0x7F || t == 0xFF) {
        out += u"?";
        i += 1;
      } else {
        out += decode_with(eucjp_reference_mapping(), static_cast<std::uint16_t>(b << 8 | t));
        i += 2;
      }
    } else if (b == 0x8F) {
      if (i + 3 > bytes.size()) {
        // A three-byte sequence cut short gives one question mark per remaining byte, so 8F A2 at
        // the end gives two.
        out.append(bytes.size() - i, u'?');
        break;
      }
      // The two bytes are not range-checked; an unlisted pair gives one question mark for all
      // three bytes.
      out += decode_with(
          jisx0212_reference_mapping(),
          static_cast<std::uint16_t>(byte_at(bytes, i + 1) << 8 | byte_at(bytes, i + 2)));
      i += 3;
    } else {
      out += char16_t(b);
      i += 1;
    }
  }
  return out;
}

}  // namespace kelvra::testing
