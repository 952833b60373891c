#!/usr/bin/env python3
"""Generates the character-weight data of the encoding detector.

    tools/gen_weight_tables.py [OUTDIR]      (OUTDIR defaults to encoding/)

Input: tools/frequency_order.txt, the 1,691 characters of frequency_weights heaviest first, and
the checked-in code mappings tools/mappings/cp932.txt and tools/mappings/euc_jp.txt.
Output, checked in so that the build needs no Python:
    frequency_weights.cpp   the list with code point, code page 932 code and weight per character
    sjis_weights.cpp        the weights keyed by code page 932 code
    euc_weights.cpp         the weights keyed by EUC-JP code
    unicode_weights.cpp     the weights keyed by the code point that code page 932 assigns
The three keyed tables have the decode_table shape: 256 level-1 slots by the key's high byte,
8 level-2 slots by bits 7-5, leaves of 32 entries by bits 4-0.

Every fact the data must have is checked here before anything is written; a failed check stops
the script with a message.
"""
import math
import os
import sys
from collections import Counter

from table_inputs import read_mapping, require, require_equal

HERE = os.path.dirname(os.path.abspath(__file__))
ORDER_FILE = os.path.join(HERE, "frequency_order.txt")

TOTAL = 6_146_799
COUNT = 1_691
DISTINCT = 1_148
MAX_SHARING = 9

# The twenty heaviest characters, with their weights.
HEAVIEST = [
    ("\u3000", 395_578), ("の", 150_324), ("ー", 122_124), ("い", 109_859), ("し", 102_815),
    ("。", 91_442), ("で", 90_858), ("、", 84_908), ("す", 84_100), ("に", 83_196),
    ("て", 82_905), ("な", 77_586), ("る", 75_826), ("と", 70_988), ("ン", 66_550),
    ("ま", 65_673), ("た", 65_549), ("は", 63_876), ("：", 62_256), ("を", 62_032),
]
# Further characters whose weight is fixed, with their code page 932 and EUC-JP codes.
FIXED = [
    ("あ", 0x3042, 0x82A0, 0xA4A2, 27_572),
    ("､", 0xFF64, 0xA4, 0x8EA4, 3_752),
    ("ﾝ", 0xFF9D, 0xDD, 0x8EDD, 3_390),
    ("ｵ", 0xFF75, 0xB5, 0x8EB5, 1_097),
    ("ｱ", 0xFF71, 0xB1, 0x8EB1, 784),
    ("｡", 0xFF61, 0xA1, 0x8EA1, 720),
    ("｢", 0xFF62, 0xA2, 0x8EA2, 276),
    ("鬱", 0x9B31, 0x9F54, 0xDDB5, 117),
    ("熊", 0x718A, 0x8C46, 0xB7A7, 100),
]
# Rank bands (1-based, inclusive) with their heaviest and lightest weight.
BANDS = [
    (1, 20, 395_578, 62_032),
    (21, 50, 60_414, 26_879),
    (51, 100, 26_775, 10_892),
    (101, 200, 10_858, 5_222),
    (201, 500, 5_209, 1_439),
    (501, 1000, 1_439, 415),
    (1001, 1691, 414, 100),
]
# Share of the summed weight carried by the heaviest N characters, in tenths of a percent.
SHARES = [(20, 327), (100, 658), (500, 910)]
# Unicode blocks of the list: first, last code point, characters, share in tenths of a percent
# (None: below 0.1%). The four hiragana iteration and sound marks U+309B-U+309E form a group
# of their own here.
GROUPS = [
    ("Hiragana", 0x3040, 0x309A, 80, 353),
    ("Hiragana marks", 0x309B, 0x309F, 4, None),
    ("CJK unified ideographs", 0x4E00, 0x9FFF, 1274, 251),
    ("Katakana", 0x30A0, 0x30FF, 84, 190),
    ("CJK symbols and punctuation", 0x3000, 0x3015, 19, 103),
    ("Full-width ASCII forms", 0xFF01, 0xFF5E, 84, 51),
    ("Half-width katakana", 0xFF61, 0xFF9F, 62, 14),
    ("Box drawing", 0x2500, 0x257F, 19, 13),
    ("Geometric shapes", 0x25A0, 0x25FF, 11, 7),
    ("Full-width signs", 0xFFE0, 0xFFEF, 3, 6),
    ("General punctuation", 0x2000, 0x206F, 11, 4),
    ("Mathematical operators", 0x2200, 0x22FF, 16, 3),
    ("Miscellaneous symbols", 0x2600, 0x26FF, 3, 2),
    ("Greek", 0x0370, 0x03FF, 13, 1),
    ("Arrows", 0x2190, 0x21FF, 5, 1),
    ("Cyrillic", 0x0400, 0x04FF, 2, 1),
    ("Miscellaneous technical", 0x2300, 0x23FF, 1, None),
]
# Where code page 932 maps differently from other JIS tables, its code point is the key.
CP932_CODE_POINTS = {"～": 0xFF5E, "―": 0x2015, "－": 0xFF0D, "∥": 0x2225, "￢": 0xFFE2, "＼": 0xFF3C}

# Expected shape of the keyed tables: level-2 arrays and distinct 32-entry blocks.
TABLE_SHAPES = {"sjis_weights": (28, 125), "euc_weights": (48, 124), "unicode_weights": (91, 484)}


def read_order():
    text = []
    with open(ORDER_FILE, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("#") or not line:
                continue
            text.append(line)
    order = "\u3000" + "".join(text)
    require_equal(len(order), COUNT, "characters in %s" % ORDER_FILE)
    require(len(set(order)) == COUNT, "a character is listed twice in %s" % ORDER_FILE)
    return order


def is_jisx0208_code(code):
    """A single byte (half-width katakana) or a JIS X 0208 code of code page 932: not the NEC row 13
    (lead 0x87), the NEC-selected IBM extensions (0xED, 0xEE) nor the IBM extensions (0xFA-0xFC)."""
    lead = code >> 8
    return lead == 0 or 0x81 <= lead <= 0x84 or 0x88 <= lead <= 0x9F or 0xE0 <= lead <= 0xEA


def cp932_codes(cp932):
    """Code point -> its code page 932 code, over the single bytes and JIS X 0208 codes, where
    each code point has one code."""
    codes = {}
    for code, unit in sorted(cp932.items()):
        if is_jisx0208_code(code):
            require(unit not in codes, "U+%04X has two JIS X 0208 codes in cp932.txt" % unit)
            codes[unit] = code
    return codes


def cp932_code(codes, ch):
    code = codes.get(ord(ch))
    require(code is not None, "%s (U+%04X) has no single-byte or JIS X 0208 code in code page 932" % (ch, ord(ch)))
    return code


def euc_code(sjis):
    """The standard conversion of a Shift_JIS code to EUC-JP (row/cell arithmetic)."""
    if sjis < 0x100:
        return 0x8E00 + sjis
    lead, trail = sjis >> 8, sjis & 0xFF
    row_pair = (lead - 0x81 if lead <= 0x9F else lead - 0xC1) * 2  # rows 2n+1 and 2n+2, n from 0
    if trail >= 0x9F:
        row, cell = row_pair + 2, trail - 0x9E
    else:
        row, cell = row_pair + 1, trail - 0x40 + 1 - (1 if trail > 0x7F else 0)
    require(1 <= row <= 94 and 1 <= cell <= 94, "%04X has no JIS row and cell" % sjis)
    return (0xA0 + row) * 256 + 0xA0 + cell


# ---- The weights ------------------------------------------------------------------------------

def fixed_weights(order):
    """Rank (0-based) -> weight for every rank whose weight is given."""
    fixed = {}
    for rank, (ch, w) in enumerate(HEAVIEST):
        require(order[rank] == ch, "rank %d is %s, expected %s" % (rank + 1, order[rank], ch))
        fixed[rank] = w
    for ch, _, _, _, w in FIXED:
        fixed[order.index(ch)] = w
    for first, last, heaviest, lightest in BANDS:
        for rank, w in ((first - 1, heaviest), (last - 1, lightest)):
            require(fixed.get(rank, w) == w, "rank %d is fixed at %s and at %d" % (rank + 1, fixed.get(rank), w))
            fixed[rank] = w
    return fixed


def curve(fixed, gammas):
    """Real-valued weights: between two fixed ranks a (weight A) and b (weight B),
    log w = log B + (log A - log B) * x ** gamma, with x = (b - r) / (b - a)."""
    anchors = sorted(fixed)
    f = [0.0] * COUNT
    for a, b in zip(anchors, anchors[1:]):
        gamma = gammas[0] if a < 100 else gammas[1] if a < 500 else gammas[2]
        hi, lo = math.log(fixed[a]), math.log(fixed[b])
        for r in range(a, b + 1):
            f[r] = math.exp(lo + (hi - lo) * ((b - r) / (b - a)) ** gamma)
    return f


def integer_weights(order, fixed, f, theta):
    """Integers that follow the curve f and obey the ordering rules of the list."""
    falls = [False] + [ord(order[r]) < ord(order[r - 1]) for r in range(1, COUNT)]
    # The lowest weight each rank may take and still leave room, down to the next fixed rank,
    # for a strictly lower weight after every fall in code point.
    floor = [0] * COUNT
    anchors = sorted(fixed)
    for a, b in zip(anchors, anchors[1:]):
        floor[b] = fixed[b]
        for r in range(b - 1, a, -1):
            floor[r] = floor[r + 1] + (1 if falls[r + 1] else 0)
    w = [0] * COUNT
    sharing = 0
    for r in range(COUNT):
        if r in fixed:
            w[r] = fixed[r]
        else:
            may_share = not falls[r] and sharing < MAX_SHARING
            ceiling = w[r - 1] if may_share else w[r - 1] - 1
            if may_share and f[r - 1] - f[r] < theta:
                value = ceiling
            else:
                value = min(round(f[r]), ceiling)
            w[r] = max(value, floor[r])
        sharing = sharing + 1 if r > 0 and w[r] == w[r - 1] else 1
    return w


def bisect(fn, lo, hi, target, steps=48):
    """The parameter in [lo, hi] at which the decreasing function fn crosses target."""
    for _ in range(steps):
        mid = (lo + hi) / 2
        if fn(mid) > target:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def choose_weights(order):
    fixed = fixed_weights(order)
    top100 = TOTAL * SHARES[1][1] // 1000
    top500 = TOTAL * SHARES[2][1] // 1000
    gammas, theta = [1.0, 1.0, 1.0], 1.0

    def weights(g=None, t=None):
        return integer_weights(order, fixed, curve(fixed, g or gammas), theta if t is None else t)

    for _ in range(4):
        gammas[0] = bisect(lambda x: sum(weights([x, gammas[1], gammas[2]])[:100]), 0.3, 4, top100)
        gammas[1] = bisect(lambda x: sum(weights([gammas[0], x, gammas[2]])[:500]), 0.3, 4, top500)
        gammas[2] = bisect(lambda x: sum(weights([gammas[0], gammas[1], x])), 0.3, 4, TOTAL)
        theta = bisect(lambda t: len(set(weights(t=t))), 0.5, 3, DISTINCT)
    w = weights()
    # The rounding leaves a small difference to the total: spread it, one unit at a time, over
    # ranks 22-47, whose neighbours lie hundreds apart.
    spread = [r for r in range(21, 47) if r not in fixed]
    rest = TOTAL - sum(w)
    for i in range(abs(rest)):
        w[spread[i % len(spread)]] += 1 if rest > 0 else -1
    return w, gammas, theta


def check_weights(order, w):
    require_equal(len(w), COUNT, "weights")
    require_equal(sum(w), TOTAL, "sum of the weights")
    for r in range(1, COUNT):
        require(w[r] <= w[r - 1], "the weights rise at rank %d" % (r + 1))
        if w[r] == w[r - 1]:
            require(ord(order[r]) > ord(order[r - 1]), "equal weights out of code-point order at rank %d" % (r + 1))
    for rank, (ch, weight) in enumerate(HEAVIEST):
        require_equal(w[rank], weight, "weight of %s" % ch)
    for ch, _, _, _, weight in FIXED:
        require_equal(w[order.index(ch)], weight, "weight of %s" % ch)
    for first, last, heaviest, lightest in BANDS:
        require_equal((w[first - 1], w[last - 1]), (heaviest, lightest), "band %d-%d ends" % (first, last))
        require(all(lightest <= x <= heaviest for x in w[first - 1:last]), "band %d-%d leaves its range" % (first, last))
    require(w.count(395_578) == 1 and w[0] == 395_578, "the heaviest weight is not the first alone")
    require_equal(min(w), 100, "lightest weight")
    require_equal(len(set(w)), DISTINCT, "distinct weights")
    require_equal(max(Counter(w).values()), MAX_SHARING, "most characters sharing one weight")
    for n, tenths in SHARES:
        require_equal(round(sum(w[:n]) * 1000 / TOTAL), tenths, "share of the heaviest %d in tenths of a percent" % n)


def group_shares(order, w):
    rows = []
    for name, first, last, count, tenths in GROUPS:
        members = [r for r, ch in enumerate(order) if first <= ord(ch) <= last]
        require_equal(len(members), count, "characters in %s" % name)
        rows.append((name, count, sum(w[r] for r in members) * 100 / TOTAL, tenths))
    require_equal(sum(count for _, count, _, _ in rows), COUNT, "characters in all groups")
    return rows


# ---- The keyed tables --------------------------------------------------------------------------

def three_level(entries):
    """entries: key -> weight. Returns (level1, level2 arrays, leaves, distinct blocks); leaves
    with identical contents are shared."""
    blocks = {}
    for key, weight in entries.items():
        require(0 < key <= 0xFFFF and weight != 0, "entry %X: weight %d" % (key, weight))
        blocks.setdefault(key >> 5, [0] * 32)[key & 31] = weight
    leaves, leaf_index = [], {}
    for block in sorted(blocks):
        contents = tuple(blocks[block])
        if contents not in leaf_index:
            leaf_index[contents] = len(leaves)
            leaves.append((block << 5, contents))
    arrays, level1 = [], [None] * 256
    for high in range(256):
        slots = [leaf_index.get(tuple(blocks[(high << 3) | mid])) if (high << 3) | mid in blocks else None
                 for mid in range(8)]
        if any(s is not None for s in slots):
            level1[high] = len(arrays)
            arrays.append((high << 8, slots))
    return level1, arrays, leaves, len(blocks)


def table_bytes(level1, arrays, leaves, pointer):
    return 256 * pointer + len(arrays) * 8 * pointer + len(leaves) * 32 * 4


# ---- Output ---------------------------------------------------------------------------------

def write(path, text):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def generated_by():
    return ("// Generated by tools/gen_weight_tables.py from tools/frequency_order.txt, with the codes\n"
            "// of tools/mappings/cp932.txt and tools/mappings/euc_jp.txt: generated: do not edit.\n")


def frequency_source(order, sjis, unicode, w, gammas, theta, groups):
    out = [generated_by()]
    out.append(f"""//
// frequency_weights: {COUNT} characters, heaviest first; characters of equal weight in the order
// of their code points. {len(set(w))} distinct weights, at most {max(Counter(w).values())} characters share one; the
// weights sum to {sum(w):,}. Size: {COUNT * 12} bytes.
//
// How the weights were chosen. Fixed are the twenty heaviest, the rows of あ ､ ﾝ ｵ ｱ ｡ ｢ 鬱 熊,
// and the heaviest and lightest weight of each rank band. Between two fixed ranks a (weight A)
// and b (weight B) a character of rank r follows the curve
//     log w = log B + (log A - log B) * ((b - r) / (b - a)) ** gamma,
// with one gamma for ranks 21-100 ({gammas[0]:.4f}), one for 101-500 ({gammas[1]:.4f}) and one for
// 501-1691 ({gammas[2]:.4f}), each found by bisection so that the heaviest hundred carry 65.8% of
// the sum, the heaviest five hundred 91.0%, and the whole list {TOTAL:,}. The curve is rounded to
// integers, with three rules: a character takes the weight of the one before it when the curve
// falls by less than {theta:.4f} between them, its code point is higher and fewer than nine share
// that weight; a character whose code point is lower than its predecessor's weighs at least one
// less; and no weight is so high that the next fixed weight could not be reached under those
// rules. The threshold {theta:.4f} is found by bisection for {DISTINCT:,} distinct weights. The last
// difference to the sum is spread one unit at a time over ranks 22-47.
//
// Shares of the summed weight by Unicode block:
""")
    for name, count, pct, tenths in groups:
        want = "under 0.1%" if tenths is None else f"{tenths / 10:.1f}%"
        out.append(f"//   {name:<30} {count:>5} {pct:5.1f}%   (aimed at: {want})\n")
    out.append('#include "frequency_weights.h"\n\nnamespace kelvra {\n\n')
    out.append(f"constinit const std::array<frequency_weight, {COUNT}> frequency_weights = {{{{\n")
    for rank, ch in enumerate(order):
        shown = "ideographic space" if ch == "\u3000" else ch
        out.append(f"    {{0x{unicode[ch]:04X}, 0x{sjis[ch]:04X}, {w[rank]}}},  // {rank + 1} {shown}\n")
    out.append("}};\n\n}  // namespace kelvra\n")
    return "".join(out)


def table_source(name, key_text, entries, shape):
    level1, arrays, leaves, blocks = shape
    out = [generated_by()]
    out.append(f"""//
// {name}: the weights of frequency_weights, keyed by
// {key_text}.
// {len(entries)} entries; lookup stages of 8 / 3 / 5 bits of the key: 256 level-1 slots,
// {len(arrays)} level-2 arrays, {len(leaves)} leaves of 32 weights ({blocks} blocks of 32 keys hold an entry).
// Size: {table_bytes(level1, arrays, leaves, 4):,} bytes with 4-byte pointers, {table_bytes(level1, arrays, leaves, 8):,} with 8-byte pointers.
#include "weight_tables.h"

namespace kelvra {{

namespace {{

constexpr weight_table::leaf leaves[{len(leaves)}] = {{
""")
    for first_key, contents in leaves:
        out.append(f"    {{{{  // 0x{first_key:04X}-0x{first_key + 31:04X}\n")
        for row in range(0, 32, 8):
            out.append("        " + ", ".join(str(x) for x in contents[row:row + 8]) + ",\n")
        out.append("    }},\n")
    out.append("};\n\n")
    out.append(f"constexpr weight_table::level2 arrays[{len(arrays)}] = {{\n")
    for first_key, slots in arrays:
        cells = ", ".join("&weight_table::empty_leaf" if s is None else f"&leaves[{s}]" for s in slots)
        out.append(f"    {{{{{cells}}}}},  // 0x{first_key:04X}-0x{first_key + 255:04X}\n")
    out.append("};\n\n}  // namespace\n\n")
    out.append(f"constinit const weight_table {name} = {{{{{{\n")
    for row in range(0, 256, 8):
        cells = ", ".join("&weight_table::empty_level2" if level1[i] is None else f"&arrays[{level1[i]}]" for i in range(row, row + 8))
        out.append(f"    {cells},  // 0x{row:02X}-0x{row + 7:02X}\n")
    out.append("}}};\n\n}  // namespace kelvra\n")
    return "".join(out)


def main():
    outdir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "encoding")
    os.makedirs(outdir, exist_ok=True)
    order = read_order()
    cp932 = read_mapping("cp932.txt")
    euc_jp = read_mapping("euc_jp.txt")
    codes = cp932_codes(cp932)
    sjis = {ch: cp932_code(codes, ch) for ch in order}
    # The code point that code page 932 gives the character's code.
    unicode = {ch: cp932[sjis[ch]] for ch in order}
    for ch, cp in CP932_CODE_POINTS.items():
        require_equal(cp932[cp932_code(codes, ch)], cp, "code point of %s" % ch)
    for ch, cp, sj, euc, _ in FIXED:
        require_equal((unicode[ch], sjis[ch], euc_code(sj)), (cp, sj, euc), "codes of %s" % ch)
    require(sjis["\u3000"] == 0x8140 and euc_code(0x8140) == 0xA1A1, "the ideographic space is not 0x8140, 0xA1A1")
    # The row/cell arithmetic agrees with the EUC-JP mapping (Python's "euc_jp" codec) wherever
    # that maps the character as code page 932 does.
    for ch in order:
        e = euc_code(sjis[ch])
        if ch not in CP932_CODE_POINTS:
            require(euc_jp.get(e) == ord(ch), "%s: EUC-JP %04X decodes to %r" % (ch, e, euc_jp.get(e)))

    w, gammas, theta = choose_weights(order)
    check_weights(order, w)
    groups = group_shares(order, w)

    tables = {
        "sjis_weights": ("the character's code page 932 code (a single byte for half-width katakana)",
                         {sjis[ch]: w[r] for r, ch in enumerate(order)}),
        "euc_weights": ("the character's EUC-JP code (0x8E and the byte for half-width katakana)",
                        {euc_code(sjis[ch]): w[r] for r, ch in enumerate(order)}),
        "unicode_weights": ("the code point that code page 932 assigns to the character",
                            {unicode[ch]: w[r] for r, ch in enumerate(order)}),
    }
    write(os.path.join(outdir, "frequency_weights.cpp"), frequency_source(order, sjis, unicode, w, gammas, theta, groups))
    for name, (key_text, entries) in tables.items():
        require_equal(len(entries), COUNT, "entries of %s" % name)
        shape = three_level(entries)
        arrays, blocks = len(shape[1]), shape[3]
        require_equal((arrays, blocks), TABLE_SHAPES[name], "level-2 arrays and blocks of %s" % name)
        write(os.path.join(outdir, name + ".cpp"), table_source(name, key_text, entries, shape))
        print(f"{name}: {len(entries)} entries, {arrays} level-2 arrays, {blocks} blocks, "
              f"{len(shape[2])} distinct leaves, {table_bytes(*shape[:3], 4)} bytes (4-byte pointers)")
    print(f"frequency_weights: {COUNT} characters, sum {sum(w)}, {len(set(w))} distinct weights, "
          f"at most {max(Counter(w).values())} share one; gammas {[round(g, 4) for g in gammas]}, "
          f"threshold {theta:.4f}")
    for n, _ in SHARES:
        print(f"  heaviest {n}: {sum(w[:n]) * 100 / TOTAL:.2f}%")
    for name, count, pct, tenths in groups:
        want = "<0.1" if tenths is None else f"{tenths / 10:.1f}"
        print(f"  {name:<30} {count:>5} {pct:6.2f}%  aimed at {want}%")


if __name__ == "__main__":
    main()
