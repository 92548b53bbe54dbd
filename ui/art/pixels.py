#!/usr/bin/env python3
"""Draws the small pixel pictures: the 32x32 program icon and the 16x16 button pictures.

Only the standard library: every picture is a grid of palette letters, so each pixel is
chosen by hand and the result is the same on every machine. Run it from anywhere; it writes
the PNGs beside itself. The program never runs this: the PNGs are committed.
"""

import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# The classic 16-colour palette, plus '.' for transparent.
PALETTE = {
    ".": None,
    "k": (0x00, 0x00, 0x00),  # black
    "r": (0x80, 0x00, 0x00),  # maroon
    "G": (0x00, 0x80, 0x00),  # green
    "y": (0x80, 0x80, 0x00),  # olive
    "B": (0x00, 0x00, 0x80),  # navy
    "p": (0x80, 0x00, 0x80),  # purple
    "t": (0x00, 0x80, 0x80),  # teal
    "g": (0x80, 0x80, 0x80),  # grey
    "L": (0xC0, 0xC0, 0xC0),  # silver
    "R": (0xFF, 0x00, 0x00),  # red
    "l": (0x00, 0xFF, 0x00),  # lime
    "Y": (0xFF, 0xFF, 0x00),  # yellow
    "b": (0x00, 0x00, 0xFF),  # blue
    "m": (0xFF, 0x00, 0xFF),  # fuchsia
    "c": (0x00, 0xFF, 0xFF),  # aqua
    "w": (0xFF, 0xFF, 0xFF),  # white
}


def WritePng(path, grid):
    """Writes a grid of palette letters as an 8-bit RGBA PNG."""
    height = len(grid)
    width = len(grid[0])
    raw = bytearray()
    for row in grid:
        if len(row) != width:
            raise ValueError(f"{path}: ragged row {row!r}")
        raw.append(0)  # filter type: none
        for ch in row:
            colour = PALETTE[ch]
            raw.extend((0, 0, 0, 0) if colour is None else (*colour, 255))

    def Chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    png = b"\x89PNG\r\n\x1a\n"
    png += Chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += Chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += Chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def Parse(text):
    rows = [line.strip() for line in text.strip().splitlines()]
    return [list(r) for r in rows]


def Doubled(grid):
    """Each pixel as a 2x2 block: crisp at 200 %, where smooth scaling would blur."""
    out = []
    for row in grid:
        wide = [ch for ch in row for _ in range(2)]
        out.append(wide)
        out.append(list(wide))
    return out


# Greyed looks. A picture with its dark pixels in shadow grey and its light ones in silver,
# so the shape still reads on a button face but is plainly unavailable.
GREY_OF = {
    "k": "g", "r": "g", "G": "g", "y": "g", "B": "g", "p": "g", "t": "g", "g": "g",
    "L": "L", "R": "L", "l": "L", "Y": "L", "b": "L", "m": "L", "c": "L", "w": "w",
}


def Greyed(grid):
    return [[ch if ch == "." else GREY_OF[ch] for ch in row] for row in grid]


def Outline(grid, edge="k"):
    """Only the picture's edge pixels in grey, lifted by a white copy one pixel down-right:
    the engraved look of an unavailable button."""
    h, w = len(grid), len(grid[0])
    out = [["."] * w for _ in range(h)]
    for y in range(h):
        for x in range(w):
            if grid[y][x] == edge and x + 1 < w and y + 1 < h:
                out[y + 1][x + 1] = "w"
    for y in range(h):
        for x in range(w):
            if grid[y][x] == edge:
                out[y][x] = "g"
    return out


# ---------------------------------------------------------------- the pictures

# Run: a play triangle dithered navy on grey, edged in black, on a raised silver disc.
DISC = Parse("""
.....wwwwww.....
...wwLLLLLLgg...
..wLLLLLLLLLLg..
.wLLLLLLLLLLLLg.
.wLLLLLLLLLLLLg.
wLLLLLLLLLLLLLLg
wLLLLLLLLLLLLLLg
wLLLLLLLLLLLLLLg
wLLLLLLLLLLLLLLg
wLLLLLLLLLLLLLLg
wLLLLLLLLLLLLLLg
.wLLLLLLLLLLLLg.
.wLLLLLLLLLLLLg.
..wLLLLLLLLLLg..
...ggLLLLLLgg...
.....gggggg.....
""")


def Run():
    grid = [list(row) for row in DISC]
    left, top, half = 5, 2, 6  # 13 rows, the tip on the middle one
    for dy in range(2 * half + 1):
        right = left + half - abs(dy - half)
        for x in range(left, right + 1):
            y = top + dy
            edge = x in (left, right)
            grid[y][x] = "k" if edge else ("B" if (x + y) % 2 else "g")
    return grid


RUN = Run()

# Clear: a yellow stick lying from top right to bottom left, its red rubbing tip down,
# black crumbs scattered from the tip.
CLEAR = Parse("""
............kk..
...........kYYk.
..........kYYYyk
.........kYYYyk.
........kYYYyk..
.......kYYYyk...
......kYYYyk....
.....kRRRyk.....
....kRRRrk......
...kRRRrk.......
...kRRrk..k.....
....kkk.........
..k.....k.......
.k...k..........
k..k......k.....
.....k..........
""")

# Open: an open yellow folder, its front flap tipped forward over the back.
OPEN = Parse("""
................
................
.kkkk...........
kYYYYk..........
kYyyyYkkkkkkk...
kYyyyyyyyyyyyk..
kYyyyyyyyyyyyk..
kYyykkkkkkkkkkkk
kYykYYYYYYYYYYYk
kYykYYYYYYYYYYk.
kykYYYYYYYYYYYk.
kykYYYYYYYYYYk..
kkYYYYYYYYYYYk..
kkYYYYYYYYYYk...
kkkkkkkkkkkk....
................
""")

# The program icon: the product name in red on black, the first word large, the second
# small below, with a maroon shadow for depth.
ICON_BIG = {  # 13 rows: ascender to baseline
    "K": ["xx..xx", "xx..xx", "xx.xx.", "xx.xx.", "xxxx..", "xxxx..", "xxx...", "xxxx..",
          "xxxx..", "xx.xx.", "xx.xx.", "xx..xx", "xx..xx"],
    "e": [""] * 4 + [".xxxx.", "xxxxxx", "xx..xx", "xxxxxx", "xxxxxx", "xx....", "xx...x",
                     "xxxxxx", ".xxxx."],
    "l": ["xx"] * 13,
    "b": ["xx...."] * 4 + ["xxxxx.", "xxxxxx", "xx..xx", "xx..xx", "xx..xx", "xx..xx",
                           "xx..xx", "xxxxxx", "xxxxx."],
    "o": [""] * 4 + [".xxxx.", "xxxxxx", "xx..xx", "xx..xx", "xx..xx", "xx..xx", "xx..xx",
                     "xxxxxx", ".xxxx."],
}
ICON_SMALL = {  # 5 rows
    "D": ["xx.", "x.x", "x.x", "x.x", "xx."],
    "R": ["xx.", "x.x", "xx.", "x.x", "x.x"],
    "A": [".x.", "x.x", "xxx", "x.x", "x.x"],
    "V": ["x.x", "x.x", "x.x", "x.x", ".x."],
    "L": ["x..", "x..", "x..", "x..", "xxx"],
    "O": [".x.", "x.x", "x.x", "x.x", ".x."],
    "N": ["x..x", "xx.x", "x.xx", "x..x", "x..x"],
}


def Stamp(grid, font, word, left, top, gap, colour, rows):
    x = left
    for letter in word:
        glyph = font[letter]
        width = max(len(r) for r in glyph)
        for dy, line in enumerate(glyph):
            for dx, ch in enumerate(line):
                if ch == "x":
                    grid[top + dy][x + dx] = colour
        x += width + gap
    return x - gap


def WordWidth(font, word, gap):
    return sum(max(len(r) for r in font[c]) for c in word) + gap * (len(word) - 1)


def Icon():
    size = 32
    grid = [["k"] * size for _ in range(size)]
    big_left = (size - WordWidth(ICON_BIG, "Kelbo", 1)) // 2
    small_left = (size - WordWidth(ICON_SMALL, "DRAVLON", 1)) // 2
    # Shadow first, one pixel down-right, then the letters over it.
    Stamp(grid, ICON_BIG, "Kelbo", big_left + 1, 5, 1, "r", 13)
    Stamp(grid, ICON_BIG, "Kelbo", big_left, 4, 1, "R", 13)
    Stamp(grid, ICON_SMALL, "DRAVLON", small_left, 22, 1, "R", 5)
    # A short maroon rule between the words ties them together.
    for x in range(4, size - 4):
        grid[19][x] = "r"
    return grid


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else HERE
    pictures = {
        "run": RUN,
        "run-disabled": Greyed(RUN),
        "clear": CLEAR,
        "clear-disabled": Greyed(CLEAR),
        "open": OPEN,
        "open-disabled": Outline(OPEN),
    }
    for name, grid in pictures.items():
        WritePng(os.path.join(out, f"{name}.png"), grid)
        WritePng(os.path.join(out, f"{name}@2x.png"), Doubled(grid))
    WritePng(os.path.join(out, "icon32.png"), Icon())


if __name__ == "__main__":
    main()
