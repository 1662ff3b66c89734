#!/usr/bin/env python3
"""Writes the small pictures the control tests use into data/ (run once; the files are committed).

Masks and a picture for the picture button (embedded as test resources), and a
top-down picture for the picture list."""

import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")

COLOURS = {
    "w": (255, 255, 255),
    "k": (0, 0, 0),
    "g": (128, 128, 128),
    "r": (255, 0, 0),
    "b": (0, 0, 255),
}


def bmp24(rows, top_down=False):
    """A 24-bit BMP of the pattern rows (top row first)."""
    height = len(rows)
    width = len(rows[0])
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    order = rows if top_down else list(reversed(rows))
    for row in order:
        line = bytearray()
        for ch in row:
            r, g, b = COLOURS[ch]
            line += bytes((b, g, r))
        line += b"\0" * (stride - len(line))
        pixels += line
    info = struct.pack("<IiiHHIIiiII", 40, width, -height if top_down else height, 1, 24, 0,
                       len(pixels), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return head + info + pixels


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


# 40 x 30 mask: white margin of 5 pixels around a black block whose right half is
# grey; rows 0 and 1 reach the right edge (row 0 black to the end, row 1 white).
shape = []
for y in range(30):
    if y == 0:
        shape.append("w" * 30 + "k" * 10)
    elif y == 1:
        shape.append("w" * 40)
    elif 5 <= y < 25:
        shape.append("w" * 5 + "k" * 15 + "g" * 15 + "w" * 5)
    else:
        shape.append("w" * 40)
write("mask-shape.bmp", bmp24(shape))
write("mask-white.bmp", bmp24(["w" * 40] * 30))
write("picture-red.bmp", bmp24(["r" * 40] * 30))
# Top-down rows: red on top, blue below.
write("topdown.bmp", bmp24(["r" * 8] * 4 + ["b" * 8] * 4, top_down=True))
