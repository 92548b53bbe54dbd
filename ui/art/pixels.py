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


def ReadPng(path):
    """Decodes an 8-bit RGB or RGBA, non-interlaced PNG into rows of RGBA tuples."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    width, height, depth, ctype, _, _, interlace = header
    if depth != 8 or ctype not in (2, 6) or interlace:
        raise ValueError(f"{path}: only 8-bit RGB or RGBA without interlacing is read")
    bpp = 4 if ctype == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else b if pb <= pc else c
                line[i] = (line[i] + pred) & 0xFF
        rows.append([tuple(line[x * bpp:x * bpp + bpp]) + ((255,) if bpp == 3 else ())
                     for x in range(width)])
        prev = line
    return rows


def Pixels(grid):
    """A grid as rows of RGBA tuples, every transparent pixel the same."""
    return [[(0, 0, 0, 0) if PALETTE[ch] is None else (*PALETTE[ch], 255) for ch in row]
            for row in grid]


def Visible(rows):
    # A fully transparent pixel's colour is never seen; tools are free to change it.
    return [[(0, 0, 0, 0) if px[3] == 0 else px for px in row] for row in rows]


def Parse(text):
    rows = [line.strip() for line in text.strip().splitlines()]
    return [list(r) for r in rows]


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


# ---------------------------------------------------------------- the 32x32 drawings
# Drawn again at twice the size rather than doubled, so edges and diagonals are finer at
# 200 %. Shapes are tested at pixel centres, which keeps every edge a hard pixel edge.


def Blank(size):
    return [["."] * size for _ in range(size)]


def InPolygon(px, py, points):
    inside = False
    n = len(points)
    for i in range(n):
        (x1, y1), (x2, y2) = points[i], points[(i + 1) % n]
        if (y1 > py) != (y2 > py) and px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
            inside = not inside
    return inside


def Mask(size, test):
    return [[test(x + 0.5, y + 0.5) for x in range(size)] for y in range(size)]


def Paint(grid, mask, fill, edge="k"):
    """Fills the mask, its rim (pixels next to the outside, four ways) in the edge colour."""
    size = len(grid)
    for y in range(size):
        for x in range(size):
            if not mask[y][x]:
                continue
            rim = any(not (0 <= x + dx < size and 0 <= y + dy < size) or
                      not mask[y + dy][x + dx]
                      for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            grid[y][x] = edge if rim and edge else fill(x, y)


def Run2x():
    grid = Blank(32)
    disc = Mask(32, lambda x, y: (x - 16) ** 2 + (y - 16) ** 2 <= 15.8 ** 2)
    inner = Mask(32, lambda x, y: (x - 16) ** 2 + (y - 16) ** 2 <= 14.2 ** 2)

    def Bevel(x, y):
        if inner[y][x]:
            return "L"
        return "w" if x + y < 31 else "g"

    Paint(grid, disc, Bevel, edge=None)
    triangle = Mask(32, lambda x, y: InPolygon(x, y, [(10, 4), (24, 16), (10, 28)]))
    Paint(grid, triangle, lambda x, y: "B" if (x // 2 + y // 2) % 2 else "g")
    return grid


def Clear2x():
    grid = Blank(32)
    # The stick runs from its top-right end down to the tip; u along it, v across it.
    (x0, y0), (x1, y1), half = (25.5, 6.5), (9.5, 22.5), 4.2
    length = ((x1 - x0) ** 2 + (y1 - y0) ** 2) ** 0.5
    ux, uy = (x1 - x0) / length, (y1 - y0) / length

    def Along(x, y):
        return (x - x0) * ux + (y - y0) * uy, (x - x0) * -uy + (y - y0) * ux

    def Inside(x, y):
        u, v = Along(x, y)
        return -half <= u <= length + half * 0.6 and abs(v) <= half

    def Colour(x, y):
        u, v = Along(x + 0.5, y + 0.5)
        tip = u > length * 0.62
        if v > half * 0.35:
            return "r" if tip else "y"  # the shaded side
        if v < -half * 0.45:
            return "w" if not tip else "R"  # a glint along the lit edge
        return "R" if tip else "Y"

    Paint(grid, Mask(32, Inside), Colour)
    for x, y, big in ((3, 27, 1), (7, 25, 0), (12, 24, 1), (2, 23, 0), (5, 30, 0), (10, 29, 1),
                      (15, 27, 0), (1, 30, 0), (19, 30, 0), (14, 31, 0)):
        for dx in range(1 + big):
            for dy in range(1 + big):
                if x + dx < 32 and y + dy < 32:
                    grid[y + dy][x + dx] = "k"
    return grid


def Open2x():
    grid = Blank(32)
    back = [(1, 8), (3, 6), (11, 6), (13, 9), (27, 9), (27, 28), (1, 28)]
    Paint(grid, Mask(32, lambda x, y: InPolygon(x, y, back)),
          lambda x, y: "Y" if x < 4 or y < 10 else "y")
    flap = [(8, 15), (31, 15), (25, 28), (1, 28)]
    Paint(grid, Mask(32, lambda x, y: InPolygon(x, y, flap)),
          lambda x, y: "w" if y < 17 else "Y")
    return grid



def Pictures():
    grids = {
        "run": RUN,
        "run-disabled": Greyed(RUN),
        "clear": CLEAR,
        "clear-disabled": Greyed(CLEAR),
        "open": OPEN,
        "open-disabled": Outline(OPEN),
    }
    large = {"run": Run2x(), "clear": Clear2x(), "open": Open2x()}
    grids.update({
        "run@2x": large["run"],
        "run-disabled@2x": Greyed(large["run"]),
        "clear@2x": large["clear"],
        "clear-disabled@2x": Greyed(large["clear"]),
        "open@2x": large["open"],
        "open-disabled@2x": Outline(large["open"]),
    })
    out = {f"{name}.png": grid for name, grid in grids.items()}
    out["icon32.png"] = Icon()
    return out


def Check(folder):
    """Exit status 1, naming each picture that differs from what this script draws."""
    stale = []
    for name, grid in Pictures().items():
        path = os.path.join(folder, name)
        try:
            same = Visible(ReadPng(path)) == Pixels(grid)
        except (OSError, ValueError) as error:
            print(error)
            same = False
        if not same:
            stale.append(name)
    for name in stale:
        print(f"{os.path.join(folder, name)} is not what pixels.py draws; run pixels.py")
    return 1 if stale else 0


def main():
    args = sys.argv[1:]
    if args and args[0] == "--check":
        return Check(args[1] if len(args) > 1 else HERE)
    out = args[0] if args else HERE
    for name, grid in Pictures().items():
        WritePng(os.path.join(out, name), grid)
    return 0


if __name__ == "__main__":
    sys.exit(main())
