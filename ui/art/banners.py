#!/usr/bin/env python3
"""Draws the two 290x100 banners with ImageMagick (`convert`) and the Liberation fonts.

banner.png        the main window's: glossy dark-red "Kelbo" with a red glow over
                  "— DRAVLON —", on black streaked with fine grey diagonal lines.
about-banner.png  the About window's: striped, embossed dark-red "Kelbo" over bold red
                  "DRAVLON", on black with fine horizontal streaks and a dark-red swoosh.

Run it from anywhere; it writes the PNGs beside itself (or into the folder given). The
program never runs this: the PNGs are committed.
"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 290, 100
FONTS = "/usr/share/fonts/truetype/liberation"
SANS_BOLD = f"{FONTS}/LiberationSans-Bold.ttf"
SERIF_BOLD = f"{FONTS}/LiberationSerif-Bold.ttf"
SIZE = f"{W}x{H}"


def Convert(*args):
    subprocess.run(["convert", *args], check=True)


class Random:
    """A fixed linear congruential sequence, so the streaks come out the same every run."""

    def __init__(self, seed):
        self.state = seed

    def Next(self, lo, hi):
        self.state = (self.state * 1103515245 + 12345) % 2**31
        return lo + self.state % (hi - lo + 1)


def Compose(base, layer, how, out):
    Convert(base, layer, "-compose", how, "-composite", out)


def Cut(tmp, picture, mask):
    """The picture with the mask's white as its opaque part."""
    path = os.path.join(tmp, "cut-" + os.path.basename(picture))
    Convert(picture, mask, "-alpha", "off", "-compose", "CopyOpacity", "-composite", path)
    return path


def Paint(base, colour, mask, out):
    """Paints a flat colour through a mask."""
    layer = os.path.join(os.path.dirname(out), "paint.png")
    Convert("-size", SIZE, f"xc:{colour}", mask, "-alpha", "off", "-compose", "CopyOpacity",
            "-composite", layer)
    Compose(base, layer, "Over", out)


def Mask(tmp, name, font, points, text, x, y, kerning=0):
    """White text on black at the given top-left: the shape every effect is cut from."""
    path = os.path.join(tmp, name)
    Convert("-size", SIZE, "xc:black", "-font", font, "-pointsize", str(points),
            "-kerning", str(kerning), "-fill", "white", "-gravity", "northwest",
            "-annotate", f"+{x}+{y}", text, path)
    return path


def Save(image, out):
    # 24-bit, no alpha channel: the windows show these opaque at their natural size.
    Convert(image, "-alpha", "off", "-depth", "8", "-type", "TrueColor", "-define", "png:color-type=2",
            "-strip", out)


def MainBanner(tmp, out):
    back = os.path.join(tmp, "back.png")
    lines = []
    # Fine diagonal hairlines, a few a little brighter, rising to the right.
    for i, x in enumerate(range(-H, W, 5)):
        grey = (0x30, 0x26, 0x3c, 0x2a)[i % 4]
        lines += ["-stroke", f"#{grey:02x}{grey:02x}{grey:02x}", "-draw",
                  f"line {x},{H} {x + H},0"]
    Convert("-size", SIZE, "xc:black", "-strokewidth", "1", *lines, back)

    big = Mask(tmp, "big.png", SERIF_BOLD, 74, "Kelbo", 0, 0)
    # Centre the word by its inked box, not by the font's advance widths.
    box = subprocess.run(["convert", big, "-trim", "-format", "%w %h %X %Y", "info:"],
                         check=True, capture_output=True, text=True).stdout.split()
    bw, bh, bx, by = (int(v.lstrip("+")) for v in box)
    left, top = (W - bw) // 2 - bx, 6 - by
    big = Mask(tmp, "big.png", SERIF_BOLD, 74, "Kelbo", left, top)
    ink_top, ink_bottom = 6, 6 + bh

    # Glossy fill: a bright upper half fading into the dark red, then a darker lower half
    # that warms towards the foot, split at the middle like a lit glass bead.
    mid = ink_top + bh * 9 // 20
    fill = os.path.join(tmp, "fill.png")
    Convert("-size", f"{W}x{mid}", "gradient:#f0604c-#8c0c06",
            "-size", f"{W}x{H - mid}", "gradient:#560000-#b81a0c", "-append", fill)

    # Rounded light from the top left over the letters' edges.
    shade = os.path.join(tmp, "shade.png")
    Convert(big, "-blur", "0x1.5", "-shade", "120x50", "-normalize", "-level", "20%,100%",
            shade)
    letters = os.path.join(tmp, "letters.png")
    Convert(fill, shade, "-compose", "Overlay", "-composite", letters)

    glow = os.path.join(tmp, "glow.png")
    Convert(big, "-morphology", "Dilate", "Disk:2", "-blur", "0x6", "-level", "0,70%",
            "+level-colors", "black,#ff1800", glow)
    rim = os.path.join(tmp, "rim.png")
    Convert(big, "-morphology", "EdgeOut", "Disk:1", rim)

    small_text = "— DRAVLON —"
    small = Mask(tmp, "small.png", SANS_BOLD, 12, small_text, 0, 0, kerning=5)
    box = subprocess.run(["convert", small, "-trim", "-format", "%w %h %X %Y", "info:"],
                         check=True, capture_output=True, text=True).stdout.split()
    sw, sh, sx, sy = (int(v.lstrip("+")) for v in box)
    small = Mask(tmp, "small.png", SANS_BOLD, 12, small_text, (W - sw) // 2 - sx,
                 ink_bottom + (H - ink_bottom - sh) // 2 - sy + 1, kerning=5)
    small_glow = os.path.join(tmp, "small-glow.png")
    Convert(small, "-blur", "0x2", "-level", "0,80%", "+level-colors", "black,#700000",
            small_glow)

    image = os.path.join(tmp, "main.png")
    Compose(back, glow, "Screen", image)
    Paint(image, "#140000", rim, image)
    Compose(image, Cut(tmp, letters, big), "Over", image)
    Compose(image, small_glow, "Screen", image)
    Paint(image, "#ff2a1a", small, image)
    Save(image, out)


def InkBox(mask):
    """Width, height, left and top of the white part of a mask."""
    box = subprocess.run(["convert", mask, "-trim", "-format", "%w %h %X %Y", "info:"],
                         check=True, capture_output=True, text=True).stdout.split()
    return tuple(int(v.lstrip("+")) for v in box)


def Placed(tmp, name, font, points, text, centre_x, top, kerning=0):
    """A text mask whose inked box is centred on centre_x with its top at top."""
    probe = Mask(tmp, name, font, points, text, 0, 0, kerning)
    w, _, x, y = InkBox(probe)
    return Mask(tmp, name, font, points, text, centre_x - w // 2 - x, top - y, kerning)


def AboutBanner(tmp, out):
    rand = Random(20261222)
    back = os.path.join(tmp, "about-back.png")
    streaks = []
    # Fine horizontal streaks of varied length and brightness, like brushed metal.
    for _ in range(90):
        y = rand.Next(0, H - 1)
        x = rand.Next(-40, W)
        length = rand.Next(15, 160)
        grey = rand.Next(0x16, 0x3a)
        streaks += ["-stroke", f"#{grey:02x}{grey:02x}{grey:02x}", "-draw",
                    f"line {x},{y} {x + length},{y}"]
    Convert("-size", SIZE, "xc:black", "-strokewidth", "1", *streaks, back)

    # The swoosh: a broad band sweeping up from the lower left, its leading edge lit.
    swoosh = os.path.join(tmp, "swoosh.png")
    Convert("-size", SIZE, "xc:black",
            "-fill", "#5a0000", "-stroke", "none", "-draw",
            "path 'M -20,104 C 60,96 150,56 310,-14 L 310,34 C 180,80 90,112 -20,128 Z'",
            "-blur", "0x2.5",
            "-fill", "none", "-stroke", "#8c0a06", "-strokewidth", "2", "-draw",
            "path 'M -20,104 C 60,96 150,56 310,-14'", "-blur", "0x0.8", swoosh)
    image = os.path.join(tmp, "about.png")
    Compose(back, swoosh, "Lighten", image)

    big = Placed(tmp, "about-big.png", SANS_BOLD, 64, "Kelbo", W // 2, 5)
    # Heavier than the font's bold, so the stripes and the relief have room to show.
    Convert(big, "-morphology", "Dilate", "Disk:1", big)
    bw, bh, bx, by = InkBox(big)
    # Horizontal stripes in two dark reds, then lit from the top left for the embossed look.
    stripes = [f"rectangle 0,{y} {W},{y + 1}" for y in range(by, by + bh + 1, 4)]
    fill = os.path.join(tmp, "about-fill.png")
    Convert("-size", SIZE, "xc:#5c0000", "-fill", "#a81208",
            *[arg for s in stripes for arg in ("-draw", s)], fill)
    shade = os.path.join(tmp, "about-shade.png")
    # At 30 degrees a flat face shades to mid grey, which hard light leaves as it is: only the
    # slopes along the edges turn light or dark.
    Convert(big, "-blur", "0x1.6", "-shade", "135x30", shade)
    letters = os.path.join(tmp, "about-letters.png")
    Convert(fill, shade, "-compose", "HardLight", "-composite", letters)
    rim = os.path.join(tmp, "about-rim.png")
    Convert(big, "-morphology", "EdgeOut", "Disk:1.5", rim)
    Paint(image, "#000000", rim, image)
    Compose(image, Cut(tmp, letters, big), "Over", image)

    small = Placed(tmp, "about-small.png", SANS_BOLD, 21, "DRAVLON", W // 2, by + bh + 8,
                   kerning=4)
    small_rim = os.path.join(tmp, "about-small-rim.png")
    Convert(small, "-morphology", "EdgeOut", "Disk:1.5", small_rim)
    Paint(image, "#000000", small_rim, image)
    Paint(image, "#e81c10", small, image)
    Save(image, out)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else HERE
    with tempfile.TemporaryDirectory() as tmp:
        MainBanner(tmp, os.path.join(out, "banner.png"))
        AboutBanner(tmp, os.path.join(out, "about-banner.png"))


if __name__ == "__main__":
    main()
