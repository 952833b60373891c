#!/usr/bin/env python3
"""Writes the decoding tables of the encoding core as constant C++ data.

    tools/gen_decode_tables.py [OUTDIR]      (OUTDIR defaults to encoding/)

Input: the checked-in mappings tools/mappings/cp932.txt and tools/mappings/jisx0212.txt.
Writes into OUTDIR
  halfwidth_katakana_leaves.cpp  the two leaves of U+FF61-U+FF9F both tables share
  cp932_decode_table.cpp         Shift_JIS, code page 932, without the user-defined area
  eucjp_decode_table.cpp         EUC-JP two-byte codes, from the cp932 table by row and cell
  jisx0212_decode_table.cpp      JIS X 0212 after SS3 (0x8F xx yy, keyed by xx yy)
  cp932_pair_rows.cpp            the double-byte codes of cp932 again, as rows of 16-bit units
  eucjp_pair_rows.cpp            the two-byte codes of EUC-JP again, as rows of 16-bit units

Every table is a three-level lookup on a 16-bit key: 8 bits (level 1), 3 bits (level 2), 5 bits
(a leaf of 32 entries). Entries are 32-bit unsigned, one UTF-16 unit, 0 for "no mapping".
The pair rows hold the same pairs as the tables, for the block decoder, which looks up a block's
pairs in a batch: one row of consecutive entries per lead byte, one column per trail byte, so
that a pair's entry is at row * width + column with no load on the way.
The script checks the counts it prints and every telling value before it writes anything; a
failed check stops it with a message.
"""

import os
import sys

from table_inputs import read_mapping, require, require_equal

ROW_CELLS = range(1, 95)  # JIS rows and cells 1-94

SJIS_LEADS = set(range(0x81, 0xA0)) | set(range(0xE0, 0xFD))
SJIS_TRAILS = [t for t in range(0x40, 0xFD) if t != 0x7F]
CP932_USER_DEFINED = range(0xF040, 0xF9FD)

# EUC-JP codes whose code page 932 counterpart repeats a character that already has a
# JIS X 0208 code, with the unit that counterpart gives: left without an entry.
EUC_DUPLICATES = {
    0xADF0: 0x2252, 0xADF1: 0x2261, 0xADF2: 0x222B, 0xADF5: 0x221A, 0xADF6: 0x22A5,
    0xADF7: 0x2220, 0xADFA: 0x2235, 0xADFB: 0x2229, 0xADFC: 0x222A, 0xFCFB: 0xFFE2,
}


def cp932_mapping():
    """The code page 932 table: single bytes and pairs of the mapping, without the user-defined
    area, which must hold only the private-use units U+E000-U+E757."""
    mapping = read_mapping("cp932.txt")
    table = {}
    for key, unit in mapping.items():
        if key < 0x100:
            require(0xA1 <= key <= 0xDF and unit == 0xFF61 + key - 0xA1,
                    "cp932 single byte %02X maps to %04X, not a half-width katakana" % (key, unit))
        elif key in CP932_USER_DEFINED:
            require(0xE000 <= unit <= 0xE757, "cp932 user-defined code %04X maps to %04X" % (key, unit))
            continue
        else:
            require(key >> 8 in SJIS_LEADS and key & 0xFF in SJIS_TRAILS,
                    "cp932 code %04X is not a lead byte and a trail byte" % key)
        table[key] = unit
    return table


def sjis_code_of(row, cell):
    lead = (row - 1) // 2 + (0x81 if row <= 62 else 0xC1)
    if row % 2 == 1:
        trail = cell + (0x3F if cell <= 63 else 0x40)
    else:
        trail = cell + 0x9E
    return lead << 8 | trail


def eucjp_mapping(cp932):
    table = {0x8E00 | b: cp932[b] for b in range(0xA1, 0xE0)}
    for row in ROW_CELLS:
        for cell in ROW_CELLS:
            unit = cp932.get(sjis_code_of(row, cell))
            if unit is not None:
                table[(row + 0xA0) << 8 | (cell + 0xA0)] = unit
    for key, unit in EUC_DUPLICATES.items():
        require_equal(table.pop(key, None), unit, "the unit of EUC-JP repeat %04X" % key)
    return table


def jisx0212_mapping():
    table = read_mapping("jisx0212.txt")
    for key in table:
        require(0xA1 <= key >> 8 <= 0xFE and 0xA1 <= key & 0xFF <= 0xFE,
                "JIS X 0212 code %04X is not two bytes 0xA1-0xFE" % key)
    return table


def count_in(table, low, high, key_filter=lambda key: True):
    return sum(1 for key in table if low <= key <= high and key_filter(key))


def check_telling_values(name, table, values):
    for key, unit in values.items():
        require_equal(table.get(key), unit, "%s entry %04X" % (name, key))


def check_cp932(table):
    leads = lambda *ranges: (lambda key: any(lo <= key >> 8 <= hi for lo, hi in ranges))
    require_equal(count_in(table, 0x00, 0xFF), 63, "cp932 single-byte entries")
    require_equal(count_in(table, 0x8140, 0xEAFF, leads((0x81, 0x84), (0x88, 0x9F), (0xE0, 0xEA))), 6879,
                  "cp932 JIS X 0208 entries")
    require_equal(count_in(table, 0x8740, 0x87FF), 83, "cp932 NEC special characters")
    require_equal(count_in(table, 0xED40, 0xEEFC), 374, "cp932 NEC-selected IBM extensions")
    require_equal(count_in(table, 0xFA40, 0xFC4B), 388, "cp932 IBM extensions")
    require_equal(len(table), 7787, "cp932 entries")
    require(not any(key >> 8 in (0x85, 0x86, 0xEB, 0xEC, 0xEF) for key in table),
            "cp932 has an entry under lead byte 0x85, 0x86, 0xEB, 0xEC or 0xEF")
    require(not any(0xF040 <= key <= 0xF9FC or key >= 0xFC4C for key in table),
            "cp932 has an entry in the user-defined area or above 0xFC4B")
    check_telling_values("cp932", table, {
        0x815F: 0xFF3C, 0x8160: 0xFF5E, 0x8161: 0x2225, 0x817C: 0xFF0D, 0x8191: 0xFFE0, 0x8192: 0xFFE1,
        0x81CA: 0xFFE2, 0xEEF9: 0xFFE2, 0xFA54: 0xFFE2, 0x81E6: 0x2235, 0x879A: 0x2235, 0xFA5B: 0x2235,
        0x8754: 0x2160, 0xFA4A: 0x2160, 0x82A0: 0x3042, 0xFC4B: 0x9ED1})


def check_eucjp(table):
    require_equal(count_in(table, 0x8EA1, 0x8EDF), 63, "EUC-JP SS2 entries")
    rows_0208 = lambda key: 0xA1 <= key >> 8 <= 0xA8 or 0xB0 <= key >> 8 <= 0xF4
    require_equal(count_in(table, 0xA1A1, 0xF4FE, rows_0208), 6879, "EUC-JP JIS X 0208 entries")
    require_equal(count_in(table, 0xADA1, 0xADFC), 74, "EUC-JP NEC special characters")
    require_equal(count_in(table, 0xF9A1, 0xFCFE), 373, "EUC-JP NEC-selected IBM extensions")
    require_equal(len(table), 7389, "EUC-JP entries")
    require(len(set(table.values())) == len(table), "a unit decodes from two EUC-JP codes")
    check_telling_values("EUC-JP", table, {
        0xA1C0: 0xFF3C, 0xA1C1: 0xFF5E, 0xA1C2: 0x2225, 0xA1DD: 0xFF0D, 0xA1F1: 0xFFE0, 0xA1F2: 0xFFE1,
        0xA2CC: 0xFFE2, 0xADA1: 0x2460, 0xF9A1: 0x7E8A, 0xFCFE: 0xFF02, 0xA4A2: 0x3042})


def check_jisx0212(table):
    seconds = {0xA2, 0xA6, 0xA7, 0xA9, 0xAA, 0xAB} | set(range(0xB0, 0xEE))
    require_equal(sorted({key >> 8 for key in table}), sorted(seconds), "JIS X 0212 second bytes")
    require_equal(len(table), 6067, "JIS X 0212 entries")
    check_telling_values("JIS X 0212", table, {
        0xA2AF: 0x02D8, 0xA2B7: 0x007E, 0xA2F1: 0x2116, 0xB0A1: 0x4E02, 0xEDE3: 0x9FA5})


class Layout:
    """A table split 8 / 3 / 5 bits: level-2 arrays by high byte, leaves by (high byte, slot)."""

    def __init__(self, table):
        self.leaves = {}
        for key, unit in table.items():
            require(0 < unit <= 0xFFFF, "entry %04X: %X is not one UTF-16 unit" % (key, unit))
            leaf = self.leaves.setdefault((key >> 8, (key >> 5) & 7), [0] * 32)
            leaf[key & 31] = unit
        self.highs = sorted({high for high, _ in self.leaves})

    def sizes(self, pointer_size):
        return len(self.leaves) * 32 * 4 + len(self.highs) * 8 * pointer_size + 256 * pointer_size


def hex_units(values):
    return ", ".join("0x%04X" % v if v else "0" for v in values)


def leaf_lines(leaf):
    return ["    %s," % hex_units(leaf[i:i + 8]) for i in range(0, 32, 8)]


def header_comment(generator_source, counts, layout, shared_note):
    lines = ["// Generated by tools/gen_decode_tables.py from " + generator_source[0]]
    lines += ["// " + line for line in generator_source[1:]]
    lines.append("// Entries: " + counts)
    lines.append("// Stage split: 8 / 3 / 5 bits of the key; %d level-2 arrays, %d leaves of 32 entries%s"
                 % (len(layout.highs), len(layout.leaves), "," if shared_note else "."))
    if shared_note:
        lines.append("// " + shared_note + ".")
    lines.append("// Size: {:,} bytes with 4-byte pointers, {:,} bytes with 8-byte pointers.".format(
        layout.sizes(4), layout.sizes(8)))
    lines.append("// generated: do not edit")
    return lines


def table_source(name, header, comment, layout, shared_leaves):
    """C++ for one table; shared_leaves maps (high, slot) to the expression of a shared leaf."""
    out = comment + ["#include \"%s\"" % header]
    if shared_leaves:
        out.append("#include \"halfwidth_katakana_leaves.h\"")
    out += ["", "namespace kelvra {", "", "namespace {", "",
            "using table = decode_table<std::uint32_t>;", ""]
    leaf_names = {}
    for (high, slot), leaf in sorted(layout.leaves.items()):
        if (high, slot) in shared_leaves:
            leaf_names[high, slot] = shared_leaves[high, slot]
            continue
        first = high << 8 | slot << 5
        leaf_names[high, slot] = "&leaf_%04X" % first
        out.append("constexpr table::leaf leaf_%04X = {{  // 0x%04X-0x%04X" % (first, first, first + 31))
        out += leaf_lines(leaf)
        out += ["}};", ""]
    for high in layout.highs:
        slots = [leaf_names.get((high, slot), "&table::empty_leaf") for slot in range(8)]
        out.append("constexpr table::level2 level2_%02X = {{" % high)
        out.append("    %s," % ", ".join(slots[:4]))
        out.append("    %s," % ", ".join(slots[4:]))
        out += ["}};", ""]
    out += ["}  // namespace", "",
            "constexpr table %s = {{{" % name]
    for row in range(0, 256, 8):
        slots = ["&level2_%02X" % h if h in layout.highs else "&table::empty_level2" for h in range(row, row + 8)]
        out.append("    %s,  // 0x%02X-0x%02X" % (", ".join(slots), row, row + 7))
    out += ["}}};", "", "}  // namespace kelvra", ""]
    return "\n".join(out)


def katakana_source(leaves):
    out = [
        "// Generated by tools/gen_decode_tables.py from tools/mappings/cp932.txt (Python's \"cp932\"",
        "// codec; JIS X 0201 half-width katakana, U+FF61-U+FF9F).",
        "// Entries: 63, in 2 leaves of 32 for the low bytes 0xA0-0xBF and 0xC0-0xDF; shared by",
        "// cp932_decode_table (single bytes) and eucjp_decode_table (the SS2 row 0x8E).",
        "// Size: 256 bytes.",
        "// generated: do not edit",
        "#include \"halfwidth_katakana_leaves.h\"",
        "",
        "namespace kelvra {",
        "",
        "constexpr decode_table<std::uint32_t>::leaf halfwidth_katakana_leaves[2] = {",
    ]
    for leaf in leaves:
        out.append("    {{")
        out += ["    " + line for line in leaf_lines(leaf)]
        out.append("    }},")
    out += ["};", "", "}  // namespace kelvra", ""]
    return "\n".join(out)


class PairRows:
    """A table's pairs as rows of width 16-bit units: lead byte first_lead gives row 0, and the
    leads from gap_lead on are gap rows lower; trail bytes up to column_base share column 0,
    which is empty, and trail t > column_base is column t - column_base."""

    def __init__(self, table, first_lead, gap_lead, gap, column_base, last_trail, leads):
        self.first_lead, self.gap_lead, self.gap = first_lead, gap_lead, gap
        self.column_base = column_base
        self.width = last_trail - column_base + 1
        self.row_of = lambda lead: lead - first_lead - (gap if lead >= gap_lead else 0)
        self.rows = self.row_of(max(leads)) + 1
        # Two empty entries after the rows: where a key out of them is sent, read 32 bits wide.
        self.units = [0] * (self.rows * self.width + 2)
        rows_seen = set()
        for lead in leads:
            row = self.row_of(lead)
            require(0 <= row < self.rows and row not in rows_seen, "lead byte %02X has no row of its own" % lead)
            rows_seen.add(row)
        for key, unit in table.items():
            lead, trail = key >> 8, key & 0xFF
            if lead == 0:
                continue
            require(lead in leads, "pair %04X has a lead byte without a row" % key)
            require(column_base < trail <= last_trail, "pair %04X has a trail byte without a column" % key)
            self.units[self.row_of(lead) * self.width + trail - self.column_base] = unit
        self.entries = sum(1 for unit in self.units if unit)
        require_equal(self.entries, sum(1 for key in table if key >> 8), "entries in the pair rows")


def pair_rows_source(name, decode_table_file, rows, lead_note):
    size = len(rows.units) * 2
    out = [
        "// Generated by tools/gen_decode_tables.py from tools/mappings/cp932.txt: the pairs of",
        "// %s, entry for entry, as rows of 16-bit units." % decode_table_file,
        "// Entries: {:,}, in {} rows of {} ({}), two empty entries after them.".format(
            rows.entries, rows.rows, rows.width, lead_note),
        "// Stage split: none; the entry of lead l and trail t is at row(l) * %d + column(t)." % rows.width,
        "// Size: {:,} bytes.".format(size),
        "// generated: do not edit",
        "#include \"pair_rows.h\"",
        "",
        "namespace kelvra {",
        "",
        "namespace {",
        "",
        "constexpr std::uint16_t units[%d] = {" % len(rows.units),
    ]
    for start in range(0, len(rows.units), 8):
        out.append("    %s," % hex_units(rows.units[start:start + 8]))
    out += ["};", "", "}  // namespace", "",
            "constexpr pair_rows %s = {0x%02X, 0x%02X, %d, 0x%02X, %d, %d, units};" % (
                name, rows.first_lead, rows.gap_lead, rows.gap, rows.column_base, rows.width, rows.rows),
            "", "}  // namespace kelvra", ""]
    return "\n".join(out)


def write(outdir, name, text):
    path = os.path.join(outdir, name)
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write(text)
    print("wrote", path)


def main():
    outdir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "encoding")
    os.makedirs(outdir, exist_ok=True)
    cp932 = cp932_mapping()
    eucjp = eucjp_mapping(cp932)
    jisx0212 = jisx0212_mapping()
    check_cp932(cp932)
    check_eucjp(eucjp)
    check_jisx0212(jisx0212)

    layouts = {"cp932": Layout(cp932), "eucjp": Layout(eucjp), "jisx0212": Layout(jisx0212)}
    expected_shape = {"cp932": (46, 257), "eucjp": (83, 243), "jisx0212": (68, 200)}
    for name, layout in layouts.items():
        shape = (len(layout.highs), len(layout.leaves))
        require_equal(shape, expected_shape[name], "%s level-2 arrays and leaves" % name)

    # The half-width katakana leaves: single bytes 0xA1-0xDF of cp932 and the SS2 row of EUC-JP
    # fall in the same two leaf slots and hold the same units.
    katakana = [layouts["cp932"].leaves.get((0x00, slot)) for slot in (5, 6)]
    require(None not in katakana, "cp932 lacks a half-width katakana leaf")
    require(katakana == [layouts["eucjp"].leaves.get((0x8E, slot)) for slot in (5, 6)],
            "the SS2 row of EUC-JP does not hold the half-width katakana leaves of cp932")
    require(layouts["cp932"].highs[0] == 0, "cp932 has no single-byte level-2 array")
    shared_cp932 = {(0x00, 5): "&halfwidth_katakana_leaves[0]", (0x00, 6): "&halfwidth_katakana_leaves[1]"}
    shared_eucjp = {(0x8E, 5): "&halfwidth_katakana_leaves[0]", (0x8E, 6): "&halfwidth_katakana_leaves[1]"}
    shared_note = "two of them the half-width katakana leaves both tables share"

    write(outdir, "halfwidth_katakana_leaves.cpp", katakana_source(katakana))
    write(outdir, "cp932_decode_table.cpp", table_source(
        "cp932_decode_table", "cp932_decode_table.h",
        header_comment(["tools/mappings/cp932.txt (Python's \"cp932\" codec;",
                        "Windows code page 932, Windows-31J), without the user-defined area 0xF040-0xF9FC."],
                       "{:,} (63 single-byte, {:,} double-byte).".format(len(cp932), len(cp932) - 63),
                       layouts["cp932"], shared_note),
        layouts["cp932"], shared_cp932))
    write(outdir, "eucjp_decode_table.cpp", table_source(
        "eucjp_decode_table", "eucjp_decode_table.h",
        header_comment(["tools/mappings/cp932.txt (Python's \"cp932\" codec)",
                        "by JIS row and cell: first byte row + 0xA0, second byte cell + 0xA0, without the",
                        "ten codes that repeat a JIS X 0208 character; SS2 0x8E 0xA1-0xDF half-width katakana."],
                       "{:,} (63 SS2, {:,} two-byte JIS).".format(len(eucjp), len(eucjp) - 63),
                       layouts["eucjp"], shared_note),
        layouts["eucjp"], shared_eucjp))
    write(outdir, "jisx0212_decode_table.cpp", table_source(
        "jisx0212_decode_table", "jisx0212_decode_table.h",
        header_comment(["tools/mappings/jisx0212.txt (Python's \"euc_jp\"",
                        "codec, three-byte sequences 0x8F xx yy: JIS X 0212, as the Unicode Consortium's",
                        "JIS0212 table maps it); key xx * 256 + yy."],
                       "{:,}.".format(len(jisx0212)), layouts["jisx0212"], ""),
        layouts["jisx0212"], {}))

    # Shift_JIS: leads 0x81-0x9F are rows 0-30, 0xE0-0xFC rows 31-59; trails 0x40-0xFF columns
    # 1-192 (0x7F and 0xFD-0xFF empty). EUC-JP: leads 0x8E-0xFE are rows 0-112 (0x8F-0xA0 empty);
    # trails 0xA1-0xFF columns 1-95 (0xFF empty), every lower trail column 0.
    cp932_rows = PairRows(cp932, 0x81, 0xE0, 0x40, 0x3F, 0xFF, SJIS_LEADS)
    require_equal((cp932_rows.rows, cp932_rows.width, cp932_rows.entries), (60, 193, 7724), "cp932 pair rows")
    eucjp_rows = PairRows(eucjp, 0x8E, 0xFF, 0, 0xA0, 0xFF, {0x8E} | set(range(0x90, 0xA0)) | set(range(0xA1, 0xFF)))
    require_equal((eucjp_rows.rows, eucjp_rows.width, eucjp_rows.entries), (113, 96, 7389), "EUC-JP pair rows")
    write(outdir, "cp932_pair_rows.cpp", pair_rows_source(
        "cp932_pair_rows", "cp932_decode_table", cp932_rows, "lead bytes 0x81-0x9F, 0xE0-0xFC"))
    write(outdir, "eucjp_pair_rows.cpp", pair_rows_source(
        "eucjp_pair_rows", "eucjp_decode_table", eucjp_rows, "first bytes 0x8E-0xFE"))

    for name, table in (("cp932", cp932), ("eucjp", eucjp), ("jisx0212", jisx0212)):
        layout = layouts[name]
        print("%-9s %5d entries, %2d level-2 arrays, %3d leaves, %6d bytes (4-byte pointers)"
              % (name, len(table), len(layout.highs), len(layout.leaves), layout.sizes(4)))


if __name__ == "__main__":
    main()
