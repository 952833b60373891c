#!/usr/bin/env python3
"""Writes server/kelvra.ico: the component's one 16x16, 16-colour icon (a page of a thread log
with ruled lines and a title bar). Run from the repository root; the output is checked in."""
import struct
import sys

# The 16 colours of the standard VGA palette, as (blue, green, red, 0) quads.
PALETTE = [
    (0, 0, 0), (0, 0, 128), (0, 128, 0), (0, 128, 128), (128, 0, 0), (128, 0, 128),
    (128, 128, 0), (192, 192, 192), (128, 128, 128), (0, 0, 255), (0, 255, 0), (0, 255, 255),
    (255, 0, 0), (255, 0, 255), (255, 255, 0), (255, 255, 255),
]  # (red, green, blue)

# One character per pixel, top row first: '.' transparent, 'k' black outline, 'w' white page,
# 'b' blue title bar, 'g' grey text lines.
PICTURE = [
    "................",
    "..kkkkkkkkkk....",
    "..kbbbbbbbbkk...",
    "..kbbbbbbbbkwk..",
    "..kwwwwwwwwkkkk.",
    "..kwggggggwwwwk.",
    "..kwwwwwwwwwwwk.",
    "..kwgggggggggwk.",
    "..kwwwwwwwwwwwk.",
    "..kwggggggggwwk.",
    "..kwwwwwwwwwwwk.",
    "..kwgggggggggwk.",
    "..kwwwwwwwwwwwk.",
    "..kwgggggwwwwwk.",
    "..kkkkkkkkkkkkk.",
    "................",
]
COLOUR = {".": 0, "k": 0, "w": 15, "b": 9, "g": 8}


def icon_bytes():
    assert len(PICTURE) == 16 and all(len(row) == 16 for row in PICTURE)
    xor = bytearray()
    and_mask = bytearray()
    for row in reversed(PICTURE):  # bitmaps are stored bottom row first
        for x in range(0, 16, 2):
            xor.append(COLOUR[row[x]] << 4 | COLOUR[row[x + 1]])
        bits = 0
        for x, pixel in enumerate(row):
            if pixel == ".":
                bits |= 1 << (15 - x)
        and_mask += struct.pack(">H", bits) + b"\0\0"  # rows padded to 32 bits
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, 16, 32, 1, 4, 0, len(xor) + len(and_mask), 0, 0, 16, 0)
    image = header + palette + bytes(xor) + bytes(and_mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", 16, 16, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "server/kelvra.ico"
    data = icon_bytes()
    assert len(data) == 6 + 16 + 40 + 64 + 128 + 64
    with open(out, "wb") as f:
        f.write(data)
    print(f"{out}: {len(data)} bytes")
