#!/usr/bin/env python3
"""Writes the small ".bmp" fixture files in data/ for the bitmap loader tests.

Every good file holds one of the patterns below in another format; the test
states the pixels it expects on its own, so a mistake here shows up as a failure
there. The damaged files each break one rule. Run from anywhere:
    python3 tests/platform/bitmap/make-fixtures.py
"""

import os
import shutil
import struct
import subprocess
import tempfile

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")

COLOURS = {  # letter -> (r, g, b)
    "k": (0, 0, 0),
    "w": (255, 255, 255),
    "r": (255, 0, 0),
    "g": (0, 255, 0),
    "b": (0, 0, 255),
    "y": (255, 255, 0),
    "c": (0, 255, 255),
    "m": (255, 0, 255),
    "o": (0x12, 0x34, 0x56),  # uneven bytes: shows a swapped channel
}

# Top row first. Width 5 leaves padding at the end of every row in most depths.
FULL = ["rgboy", "cmwkr", "obgyw"]
# Nine pixels wide, two colours: the rows cross a byte boundary.
TWO = ["rbrbrbrbb", "bbbbrrrrr", "rrbbrrbbr"]


def palette_of(pattern):
    letters = []
    for row in pattern:
        for ch in row:
            if ch not in letters:
                letters.append(ch)
    return letters


def honest_offset(body):
    """Where the pixels start, as a writer would note it in the file header."""
    if len(body) < 16:
        return 14
    size = struct.unpack_from("<I", body)[0]
    if size == 12:
        bpp = struct.unpack_from("<H", body, 10)[0]
        return 14 + 12 + (3 << bpp if bpp <= 8 else 0)
    if size < 40 or len(body) < 40:
        return 14 + size
    bpp, compression = struct.unpack_from("<HI", body, 14)
    used = struct.unpack_from("<I", body, 32)[0]
    entries = (used or 1 << bpp) if bpp <= 8 else used
    masks = 12 if compression == 3 and size == 40 else 0
    return min(14 + size + masks + 4 * entries, 0xFFFFFFFF)


def file_header(body, offset=None):
    # The loader does not read the pixel offset; it is honest unless a fixture says otherwise.
    offset = honest_offset(body) if offset is None else offset
    return b"BM" + struct.pack("<IHHI", 14 + len(body), 0, 0, offset)


def info_header(width, height, bpp, compression=0, colours_used=0, size=40, masks=None, image_size=0):
    head = struct.pack("<IiiHHIIiiII", size, width, height, 1, bpp, compression, image_size, 2835, 2835,
                       colours_used, 0)
    if size > 40:
        r, g, b, a = masks if masks else (0, 0, 0, 0)
        extra = struct.pack("<IIII", r, g, b, a)
        if size >= 108:
            extra += b"BGRs" + bytes(36) + bytes(12)  # colour space, end points, gamma
        if size == 124:
            extra += struct.pack("<IIII", 4, 0, 0, 0)  # intent, profile data, profile size, reserved
        head += extra[: size - 40]
    assert len(head) == size
    return head


def core_header(width, height, bpp):
    return struct.pack("<IHHHH", 12, width, height, 1, bpp)


def colour_table(letters, count=None, entry=4):
    count = len(letters) if count is None else count
    out = b""
    for i in range(count):
        r, g, b = COLOURS[letters[i]] if i < len(letters) else (0x40, 0x40, 0x40)
        out += bytes([b, g, r]) + (b"\0" if entry == 4 else b"")
    return out


def rows_bottom_up(pattern, top_down):
    return list(pattern) if top_down else list(reversed(pattern))


def pad(row):
    return row + bytes(-len(row) % 4)


def indexed_pixels(pattern, bpp, letters, top_down=False, index_of=None):
    index_of = index_of or (lambda ch: letters.index(ch))
    out = b""
    for row in rows_bottom_up(pattern, top_down):
        bits = "".join(format(index_of(ch), "0%db" % bpp) for ch in row)
        bits += "0" * (-len(bits) % 8)
        out += pad(bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8)))
    return out


def rgb24_pixels(pattern, top_down=False):
    out = b""
    for row in rows_bottom_up(pattern, top_down):
        out += pad(b"".join(bytes(reversed(COLOURS[ch])) for ch in row))
    return out


def channel(value, mask):
    """Puts an 8-bit value into the bits of `mask`, keeping its top bits."""
    if mask == 0:
        return 0
    shift = (mask & -mask).bit_length() - 1
    bits = bin(mask).count("1")
    return ((value >> (8 - bits)) if bits <= 8 else (value << (bits - 8))) << shift


def masked_pixels(pattern, bpp, masks, top_down=False, extra=lambda i: 0):
    out = b""
    fmt = "<H" if bpp == 16 else "<I"
    i = 0
    for row in rows_bottom_up(pattern, top_down):
        line = b""
        for ch in row:
            r, g, b = COLOURS[ch]
            line += struct.pack(fmt, channel(r, masks[0]) | channel(g, masks[1]) | channel(b, masks[2]) | extra(i))
            i += 1
        out += pad(line)
    return out


def rle8_full():
    # Palette order of FULL: r g b o y c m w k -> 0..8. Bottom row first. The top
    # row skips a pixel and ends early, so it reads "rrkyk" (skipped pixels are black).
    return bytes([
        0, 5, 3, 2, 1, 4, 7, 0,      # absolute: o b g y w, padded to even
        0, 0,                        # end of line
        1, 5, 1, 6, 1, 7, 1, 8, 1, 0,  # single-pixel runs: c m w k r
        0, 0,
        2, 0,                        # r r
        0, 2, 1, 0,                  # delta: one pixel to the right, none up
        1, 4,                        # y
        0, 1,                        # end of picture
    ])


def rle4_full():
    # Same palette as rle8. Bottom row first; the top row reads "rgrgr".
    return bytes([
        0, 5, 0x32, 0x14, 0x70, 0,   # absolute: 3 2 1 4 7, three bytes padded to four
        0, 0,
        2, 0x56, 2, 0x78, 1, 0x00,   # runs of two alternating nibbles: c m, w k, r
        0, 0,
        5, 0x01,                     # r g r g r: alternating nibbles
        0, 1,
    ])


def write(name, data):
    with open(os.path.join(DATA, name), "wb") as f:
        f.write(data)


def bmp(body, offset=None):
    return file_header(body, offset) + body


def imagemagick_fixtures():
    """Files as a current image program writes them (124-byte header). Needs
    ImageMagick's `convert`; without it the committed copies stay as they are."""
    if not shutil.which("convert"):
        print("convert not found: keeping the imagemagick-*.bmp files")
        return
    ppm = "P3\n%d %d\n255\n" % (len(FULL[0]), len(FULL))
    ppm += "\n".join(" ".join("%d %d %d" % COLOURS[ch] for ch in row) for row in FULL) + "\n"
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "full.ppm")
        with open(source, "w") as f:
            f.write(ppm)
        for name, options in [("imagemagick-24bpp.bmp", ["-type", "TrueColor"]),
                              ("imagemagick-32bpp-alpha.bmp",
                               ["-alpha", "set", "-channel", "A", "-evaluate", "set", "50%", "+channel"]),
                              ("imagemagick-palette.bmp", ["-type", "Palette"])]:
            subprocess.run(["convert", source] + options + [os.path.join(DATA, name)], check=True)


def main():
    os.makedirs(DATA, exist_ok=True)
    for old in os.listdir(DATA):
        if old.endswith(".bmp") and not old.startswith("imagemagick-"):
            os.remove(os.path.join(DATA, old))
    imagemagick_fixtures()

    full = palette_of(FULL)
    two = palette_of(TWO)
    m555 = (0x7C00, 0x03E0, 0x001F)
    m565 = (0xF800, 0x07E0, 0x001F)

    # --- Good files -------------------------------------------------------
    write("1bpp.bmp", bmp(info_header(9, 3, 1) + colour_table(two) + indexed_pixels(TWO, 1, two)))
    write("1bpp-topdown.bmp",
          bmp(info_header(9, -3, 1) + colour_table(two) + indexed_pixels(TWO, 1, two, top_down=True)))
    write("4bpp.bmp", bmp(info_header(5, 3, 4) + colour_table(full, 16) + indexed_pixels(FULL, 4, full)))
    write("4bpp-colours-used.bmp",
          bmp(info_header(5, 3, 4, colours_used=9) + colour_table(full) + indexed_pixels(FULL, 4, full)))
    write("8bpp.bmp", bmp(info_header(5, 3, 8) + colour_table(full, 256) + indexed_pixels(FULL, 8, full)))
    write("8bpp-topdown-colours-used.bmp",
          bmp(info_header(5, -3, 8, colours_used=9) + colour_table(full)
              + indexed_pixels(FULL, 8, full, top_down=True)))
    # Black is left out of the table; its pixels name index 200, past the table's end.
    no_black = [c for c in full if c != "k"]
    write("8bpp-index-past-table.bmp",
          bmp(info_header(5, 3, 8, colours_used=len(no_black)) + colour_table(no_black)
              + indexed_pixels(FULL, 8, no_black, index_of=lambda ch: 200 if ch == "k" else no_black.index(ch))))
    write("16bpp.bmp", bmp(info_header(5, 3, 16) + masked_pixels(FULL, 16, m555)))
    write("16bpp-565.bmp",
          bmp(info_header(5, 3, 16, compression=3) + struct.pack("<III", *m565) + masked_pixels(FULL, 16, m565)))
    write("24bpp.bmp", bmp(info_header(5, 3, 24) + rgb24_pixels(FULL)))
    write("24bpp-topdown.bmp", bmp(info_header(5, -3, 24) + rgb24_pixels(FULL, top_down=True)))
    write("24bpp-colours-used.bmp",
          bmp(info_header(5, 3, 24, colours_used=2) + colour_table(["m", "o"]) + rgb24_pixels(FULL)))
    write("24bpp-no-final-padding.bmp", bmp(info_header(5, 3, 24) + rgb24_pixels(FULL)[:-1]))
    write("24bpp-trailing-bytes.bmp", bmp(info_header(5, 3, 24) + rgb24_pixels(FULL) + b"\xAA" * 40))
    write("24bpp-pixel-offset-ignored.bmp", bmp(info_header(5, 3, 24) + rgb24_pixels(FULL), offset=0xFFFFFFF0))
    write("32bpp.bmp", bmp(info_header(5, 3, 32)
                            + masked_pixels(FULL, 32, (0xFF0000, 0xFF00, 0xFF), extra=lambda i: (i * 37 % 256) << 24)))
    rgba = (0x000000FF, 0x0000FF00, 0x00FF0000)
    write("32bpp-bitfields-rgba.bmp",
          bmp(info_header(5, 3, 32, compression=3) + struct.pack("<III", *rgba) + masked_pixels(FULL, 32, rgba)))
    write("core-4bpp.bmp", bmp(core_header(5, 3, 4) + colour_table(full, 16, entry=3) + indexed_pixels(FULL, 4, full)))
    write("core-8bpp.bmp", bmp(core_header(5, 3, 8) + colour_table(full, 256, entry=3) + indexed_pixels(FULL, 8, full)))
    write("core-24bpp.bmp", bmp(core_header(5, 3, 24) + rgb24_pixels(FULL)))
    write("v2-16bpp-565.bmp",
          bmp(info_header(5, 3, 16, compression=3, size=52, masks=m565 + (0,)) + masked_pixels(FULL, 16, m565)))
    argb = (0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    write("v4-32bpp-bitfields.bmp",
          bmp(info_header(5, 3, 32, compression=3, size=108, masks=argb)
              + masked_pixels(FULL, 32, argb[:3], extra=lambda i: 0xFF000000)))
    write("v5-24bpp.bmp", bmp(info_header(5, 3, 24, size=124) + rgb24_pixels(FULL)))
    write("v5-8bpp.bmp",
          bmp(info_header(5, 3, 8, colours_used=9, size=124) + colour_table(full) + indexed_pixels(FULL, 8, full)))
    write("v5-16bpp-565.bmp",
          bmp(info_header(5, 3, 16, compression=3, size=124, masks=m565 + (0,)) + masked_pixels(FULL, 16, m565)))
    m101010 = (0x3FF00000, 0x000FFC00, 0x000003FF)
    write("v5-32bpp-10bit.bmp",
          bmp(info_header(5, 3, 32, compression=3, size=124, masks=m101010 + (0xC0000000,))
              + masked_pixels(FULL, 32, m101010)))
    write("rle8.bmp", bmp(info_header(5, 3, 8, compression=1, colours_used=9) + colour_table(full) + rle8_full()))
    write("rle4.bmp", bmp(info_header(5, 3, 4, compression=2, colours_used=9) + colour_table(full) + rle4_full()))

    # --- Damaged and unsupported files ---------------------------------------
    good = bmp(info_header(5, 3, 24) + rgb24_pixels(FULL))
    write("empty.bmp", b"")
    write("13-bytes.bmp", good[:13])
    write("not-bm.bmp", b"MB" + good[2:])
    write("png-signature.bmp", b"\x89PNG\r\n\x1a\n" + good[8:])
    write("file-header-only.bmp", good[:14])
    write("info-header-cut.bmp", good[:14 + 30])
    write("header-size-0.bmp", bmp(struct.pack("<I", 0) + info_header(5, 3, 24)[4:] + rgb24_pixels(FULL)))
    write("header-size-64.bmp", bmp(struct.pack("<I", 64) + info_header(5, 3, 24)[4:] + bytes(24) + rgb24_pixels(FULL)))
    write("header-size-huge.bmp", bmp(struct.pack("<I", 0xFFFFFFFF) + info_header(5, 3, 24)[4:] + rgb24_pixels(FULL)))
    write("width-0.bmp", bmp(info_header(0, 3, 24) + rgb24_pixels(FULL)))
    write("width-negative.bmp", bmp(info_header(-5, 3, 24) + rgb24_pixels(FULL)))
    write("height-0.bmp", bmp(info_header(5, 0, 24) + rgb24_pixels(FULL)))
    write("height-min.bmp", bmp(info_header(1, -0x80000000, 24) + rgb24_pixels(FULL)))
    write("too-large.bmp", bmp(info_header(40000, 40000, 1) + colour_table(two)))
    write("planes-2.bmp", bmp(info_header(5, 3, 24)[:12] + struct.pack("<H", 2) + info_header(5, 3, 24)[14:]
                              + rgb24_pixels(FULL)))
    write("bpp-0.bmp", bmp(info_header(5, 3, 0) + rgb24_pixels(FULL)))
    write("bpp-2.bmp", bmp(info_header(5, 3, 2) + colour_table(full, 4) + rgb24_pixels(FULL)))
    write("bpp-48.bmp", bmp(info_header(5, 3, 48) + rgb24_pixels(FULL) * 2))
    write("core-16bpp.bmp", bmp(core_header(5, 3, 16) + masked_pixels(FULL, 16, m555)))
    write("compression-jpeg.bmp", bmp(info_header(5, 3, 24, compression=4) + rgb24_pixels(FULL)))
    write("compression-png.bmp", bmp(info_header(5, 3, 24, compression=5) + rgb24_pixels(FULL)))
    write("compression-99.bmp", bmp(info_header(5, 3, 24, compression=99) + rgb24_pixels(FULL)))
    write("bitfields-24bpp.bmp", bmp(info_header(5, 3, 24, compression=3) + struct.pack("<III", *m565)
                                     + rgb24_pixels(FULL)))
    write("rle8-with-4bpp.bmp", bmp(info_header(5, 3, 4, compression=1) + colour_table(full, 16) + rle8_full()))
    write("rle8-topdown.bmp", bmp(info_header(5, -3, 8, compression=1, colours_used=9) + colour_table(full)
                                  + rle8_full()))
    write("masks-missing.bmp", bmp(info_header(5, 3, 16, compression=3) + struct.pack("<I", 0xF800)))
    write("masks-overlap.bmp", bmp(info_header(5, 3, 16, compression=3) + struct.pack("<III", 0xF800, 0x0FE0, 0x1F)
                                   + masked_pixels(FULL, 16, m565)))
    write("masks-not-one-run.bmp", bmp(info_header(5, 3, 16, compression=3)
                                       + struct.pack("<III", 0xF801, 0x07E0, 0x1E) + masked_pixels(FULL, 16, m565)))
    write("masks-beyond-16-bits.bmp", bmp(info_header(5, 3, 16, compression=3)
                                          + struct.pack("<III", 0x1F0000, 0x07E0, 0x1F) + masked_pixels(FULL, 16, m565)))
    write("colour-table-cut.bmp", bmp(info_header(5, 3, 8) + colour_table(full, 100)))
    write("colours-used-huge.bmp", bmp(info_header(5, 3, 24, colours_used=0xFFFFFFFF) + rgb24_pixels(FULL)))
    write("pixels-cut.bmp", bmp(info_header(5, 3, 24) + rgb24_pixels(FULL)[:-16]))
    write("pixels-cut-1bpp.bmp", bmp(info_header(9, 3, 1) + colour_table(two) + indexed_pixels(TWO, 1, two)[:9]))
    # A file header that claims a size far beyond the real file changes nothing: the
    # loader goes by the bytes that are there. Likewise the image-size field.
    write("pixels-cut-image-size-claims-more.bmp",
          bmp(info_header(5, 3, 24, image_size=48) + rgb24_pixels(FULL)[:20]))


if __name__ == "__main__":
    main()
