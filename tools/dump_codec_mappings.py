#!/usr/bin/env python3
"""Writes the code mappings the table generators read, from Python's own codecs.

    tools/dump_codec_mappings.py [OUTDIR]      (OUTDIR defaults to tools/mappings/)

Run once; its output is checked in, and the generators read only that, so the tables do not
change with the Python that makes them. Writes
  cp932.txt     Python's "cp932" codec: the single bytes 0xA1-0xDF and every pair of a lead
                byte (0x81-0x9F, 0xE0-0xFC) and a trail byte (0x40-0x7E, 0x80-0xFC), the
                user-defined area 0xF040-0xF9FC included
  euc_jp.txt    Python's "euc_jp" codec: the two-byte codes, SS2 0x8E and 0xA1-0xFE first,
                0xA1-0xFE second
  jisx0212.txt  Python's "euc_jp" codec: the three-byte codes 0x8F xx yy, keyed by xx yy
Each lists the codes that decode to exactly one character of the Basic Multilingual Plane.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SJIS_LEADS = list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))
SJIS_TRAILS = [t for t in range(0x40, 0xFD) if t != 0x7F]
EUC_BYTES = range(0xA1, 0xFF)


def decode_one(data, codec):
    """The single BMP unit codec gives for data, or None."""
    try:
        text = data.decode(codec)
    except UnicodeDecodeError:
        return None
    if len(text) != 1 or ord(text) > 0xFFFF:
        return None
    return ord(text)


def mapping(codec, codes):
    """code -> unit for every (code, bytes) of codes that codec decodes to one unit."""
    table = {}
    for code, data in codes:
        unit = decode_one(data, codec)
        if unit is not None:
            table[code] = unit
    return table


def cp932_codes():
    yield from ((b, bytes([b])) for b in range(0xA1, 0xE0))
    yield from ((lead << 8 | trail, bytes([lead, trail])) for lead in SJIS_LEADS for trail in SJIS_TRAILS)


def euc_jp_codes():
    for first in [0x8E, *EUC_BYTES]:
        yield from ((first << 8 | second, bytes([first, second])) for second in EUC_BYTES)


def jisx0212_codes():
    for second in EUC_BYTES:
        yield from ((second << 8 | third, bytes([0x8F, second, third])) for third in EUC_BYTES)


def mapping_text(description, table):
    python = "Python %d.%d.%d" % sys.version_info[:3]
    lines = ["# " + line for line in description]
    lines += ["# Written by tools/dump_codec_mappings.py with %s; read by the table generators." % python,
              "# code unit (hexadecimal), one mapping a line"]
    lines += ["%04X %04X" % (code, table[code]) for code in sorted(table)]
    return "\n".join(lines) + "\n"


FILES = [
    ("cp932.txt", "cp932", cp932_codes,
     ["Code page 932 (Windows-31J) to UTF-16, as Python's \"cp932\" codec decodes it: single bytes",
      "0xA1-0xDF, and lead bytes 0x81-0x9F, 0xE0-0xFC with trail bytes 0x40-0x7E, 0x80-0xFC,",
      "the user-defined area 0xF040-0xF9FC included."]),
    ("euc_jp.txt", "euc_jp", euc_jp_codes,
     ["EUC-JP two-byte codes to UTF-16, as Python's \"euc_jp\" codec decodes them: SS2 (0x8E) and",
      "0xA1-0xFE first, 0xA1-0xFE second."]),
    ("jisx0212.txt", "euc_jp", jisx0212_codes,
     ["JIS X 0212 to UTF-16, as Python's \"euc_jp\" codec decodes the three-byte codes 0x8F xx yy",
      "(xx, yy 0xA1-0xFE); keyed by xx * 256 + yy."]),
]


def main():
    outdir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "mappings")
    os.makedirs(outdir, exist_ok=True)
    for name, codec, codes, description in FILES:
        table = mapping(codec, codes())
        with open(os.path.join(outdir, name), "w", encoding="ascii", newline="\n") as f:
            f.write(mapping_text(description, table))
        print("%-13s %5d codes" % (name, len(table)))


if __name__ == "__main__":
    main()
