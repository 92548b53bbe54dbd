#!/usr/bin/env python3
"""Draws the two 290x100 banners with ImageMagick (`convert`) and the Liberation fonts, each
again at twice the size (@2x, 580x200) for 200 % screens, drawn anew rather than enlarged.

banner.png        the main window's: glossy dark-red "Kelbo" with a red glow over
                  "— DRAVLON —", on black streaked with fine grey diagonal lines.
about-banner.png  the About window's: striped, embossed dark-red "Kelbo" over bold red
                  "DRAVLON", on black with fine horizontal streaks and a dark-red swoosh.

Every length below is given in 1x pixels and multiplied by the scale; a 1x pixel row y is
rows s*y .. s*y+s-1 of the larger picture, so a stroke centred on y is centred on s*y+(s-1)/2.

Run it from anywhere; it writes the PNGs beside itself (or into the folder given). The
program never runs this: the PNGs are committed.
"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
W1, H1 = 290, 100
FONTS = "/usr/share/fonts/truetype/liberation"
SANS_BOLD = f"{FONTS}/LiberationSans-Bold.ttf"
SERIF_BOLD = f"{FONTS}/LiberationSerif-Bold.ttf"


def Convert(*args):
    subprocess.run(["convert", *args], check=True)


class Random:
    """A fixed linear congruential sequence, so the streaks come out the same every run."""

    def __init__(self, seed):
        self.state = seed

    def Next(self, lo, hi):
        self.state = (self.state * 1103515245 + 12345) % 2**31
        return lo + self.state % (hi - lo + 1)


class Scale:
    """One drawing size: the factor and the lengths that follow from it."""

    def __init__(self, factor):
        self.s = factor
        self.W, self.H = W1 * factor, H1 * factor
        self.SIZE = f"{self.W}x{self.H}"

    def At(self, v):
        """A 1x drawing coordinate (pixel centres on whole numbers) in this size's pixels."""
        return Num(v * self.s + (self.s - 1) / 2)

    def Len(self, v):
        """A 1x length (radius, blur, stroke width) in this size's pixels."""
        return Num(v * self.s)


def Num(v):
    """A number as ImageMagick reads it, and as the 1x pictures were always written."""
    return str(int(v)) if float(v).is_integer() else f"{v:g}"


def Compose(base, layer, how, out):
    Convert(base, layer, "-compose", how, "-composite", out)


def Cut(tmp, picture, mask):
    """The picture with the mask's white as its opaque part."""
    path = os.path.join(tmp, "cut-" + os.path.basename(picture))
    Convert(picture, mask, "-alpha", "off", "-compose", "CopyOpacity", "-composite", path)
    return path


def Paint(k, base, colour, mask, out):
    """Paints a flat colour through a mask."""
    layer = os.path.join(os.path.dirname(out), "paint.png")
    Convert("-size", k.SIZE, f"xc:{colour}", mask, "-alpha", "off", "-compose", "CopyOpacity",
            "-composite", layer)
    Compose(base, layer, "Over", out)


def Mask(k, tmp, name, font, points, text, x, y, kerning=0):
    """White text on black at the given top-left: the shape every effect is cut from. Sizes
    are in 1x points, positions in this size's pixels (they come from measured ink)."""
    path = os.path.join(tmp, name)
    Convert("-size", k.SIZE, "xc:black", "-font", font, "-pointsize", k.Len(points),
            "-kerning", k.Len(kerning), "-fill", "white", "-gravity", "northwest",
            "-annotate", f"+{x}+{y}", text, path)
    return path


def Save(image, out):
    # 24-bit, no alpha channel: the windows show these opaque at their natural size.
    Convert(image, "-alpha", "off", "-depth", "8", "-type", "TrueColor", "-define", "png:color-type=2",
            "-strip", out)


def InkBox(mask):
    """Width, height, left and top of the white part of a mask."""
    box = subprocess.run(["convert", mask, "-trim", "-format", "%w %h %X %Y", "info:"],
                         check=True, capture_output=True, text=True).stdout.split()
    return tuple(int(v.lstrip("+")) for v in box)


def MainBanner(k, tmp, out):
    W, H, s = k.W, k.H, k.s
    back = os.path.join(tmp, "back.png")
    lines = []
    # Fine diagonal hairlines, a few a little brighter, rising to the right.
    for i, x in enumerate(range(-H1, W1, 5)):
        grey = (0x30, 0x26, 0x3c, 0x2a)[i % 4]
        lines += ["-stroke", f"#{grey:02x}{grey:02x}{grey:02x}", "-draw",
                  f"line {k.At(x)},{k.At(H1)} {k.At(x + H1)},{k.At(0)}"]
    Convert("-size", k.SIZE, "xc:black", "-strokewidth", k.Len(1), *lines, back)

    big = Mask(k, tmp, "big.png", SERIF_BOLD, 74, "Kelbo", 0, 0)
    # Centre the word by its inked box, not by the font's advance widths.
    bw, bh, bx, by = InkBox(big)
    left, top = (W - bw) // 2 - bx, 6 * s - by
    big = Mask(k, tmp, "big.png", SERIF_BOLD, 74, "Kelbo", left, top)
    ink_top, ink_bottom = 6 * s, 6 * s + bh

    # Glossy fill: a bright upper half fading into the dark red, then a darker lower half
    # that warms towards the foot, split at the middle like a lit glass bead.
    mid = ink_top + bh * 9 // 20
    fill = os.path.join(tmp, "fill.png")
    Convert("-size", f"{W}x{mid}", "gradient:#f0604c-#8c0c06",
            "-size", f"{W}x{H - mid}", "gradient:#560000-#b81a0c", "-append", fill)

    # Rounded light from the top left over the letters' edges.
    shade = os.path.join(tmp, "shade.png")
    Convert(big, "-blur", f"0x{k.Len(1.5)}", "-shade", "120x50", "-normalize", "-level",
            "20%,100%", shade)
    letters = os.path.join(tmp, "letters.png")
    Convert(fill, shade, "-compose", "Overlay", "-composite", letters)

    glow = os.path.join(tmp, "glow.png")
    Convert(big, "-morphology", "Dilate", f"Disk:{k.Len(2)}", "-blur", f"0x{k.Len(6)}",
            "-level", "0,70%", "+level-colors", "black,#ff1800", glow)
    rim = os.path.join(tmp, "rim.png")
    Convert(big, "-morphology", "EdgeOut", f"Disk:{k.Len(1)}", rim)

    small_text = "— DRAVLON —"
    small = Mask(k, tmp, "small.png", SANS_BOLD, 12, small_text, 0, 0, kerning=5)
    sw, sh, sx, sy = InkBox(small)
    small = Mask(k, tmp, "small.png", SANS_BOLD, 12, small_text, (W - sw) // 2 - sx,
                 ink_bottom + (H - ink_bottom - sh) // 2 - sy + s, kerning=5)
    small_glow = os.path.join(tmp, "small-glow.png")
    Convert(small, "-blur", f"0x{k.Len(2)}", "-level", "0,80%", "+level-colors",
            "black,#700000", small_glow)

    image = os.path.join(tmp, "main.png")
    Compose(back, glow, "Screen", image)
    Paint(k, image, "#140000", rim, image)
    Compose(image, Cut(tmp, letters, big), "Over", image)
    Compose(image, small_glow, "Screen", image)
    Paint(k, image, "#ff2a1a", small, image)
    Save(image, out)


def Placed(k, tmp, name, font, points, text, centre_x, top, kerning=0):
    """A text mask whose inked box is centred on centre_x with its top at top (pixels)."""
    probe = Mask(k, tmp, name, font, points, text, 0, 0, kerning)
    w, _, x, y = InkBox(probe)
    return Mask(k, tmp, name, font, points, text, centre_x - w // 2 - x, top - y, kerning)


def AboutBanner(k, tmp, out):
    W, s = k.W, k.s
    rand = Random(20261222)
    back = os.path.join(tmp, "about-back.png")
    streaks = []
    # Fine horizontal streaks of varied length and brightness, like brushed metal.
    for _ in range(90):
        y = rand.Next(0, H1 - 1)
        x = rand.Next(-40, W1)
        length = rand.Next(15, 160)
        grey = rand.Next(0x16, 0x3a)
        streaks += ["-stroke", f"#{grey:02x}{grey:02x}{grey:02x}", "-draw",
                    f"line {k.At(x)},{k.At(y)} {k.At(x + length)},{k.At(y)}"]
    Convert("-size", k.SIZE, "xc:black", "-strokewidth", k.Len(1), *streaks, back)

    # The swoosh: a broad band sweeping up from the lower left, its leading edge lit.
    def P(x, y):
        return f"{k.At(x)},{k.At(y)}"

    edge = f"M {P(-20, 104)} C {P(60, 96)} {P(150, 56)} {P(310, -14)}"
    band = f"{edge} L {P(310, 34)} C {P(180, 80)} {P(90, 112)} {P(-20, 128)} Z"
    swoosh = os.path.join(tmp, "swoosh.png")
    Convert("-size", k.SIZE, "xc:black",
            "-fill", "#5a0000", "-stroke", "none", "-draw", f"path '{band}'",
            "-blur", f"0x{k.Len(2.5)}",
            "-fill", "none", "-stroke", "#8c0a06", "-strokewidth", k.Len(2), "-draw",
            f"path '{edge}'", "-blur", f"0x{k.Len(0.8)}", swoosh)
    image = os.path.join(tmp, "about.png")
    Compose(back, swoosh, "Lighten", image)

    big = Placed(k, tmp, "about-big.png", SANS_BOLD, 64, "Kelbo", W // 2, 5 * s)
    # Heavier than the font's bold, so the stripes and the relief have room to show.
    Convert(big, "-morphology", "Dilate", f"Disk:{k.Len(1)}", big)
    bw, bh, bx, by = InkBox(big)
    # Horizontal stripes in two dark reds, then lit from the top left for the embossed look.
    stripes = [f"rectangle 0,{y} {W},{y + 2 * s - 1}" for y in range(by, by + bh + 1, 4 * s)]
    fill = os.path.join(tmp, "about-fill.png")
    Convert("-size", k.SIZE, "xc:#5c0000", "-fill", "#a81208",
            *[arg for r in stripes for arg in ("-draw", r)], fill)
    shade = os.path.join(tmp, "about-shade.png")
    # At 30 degrees a flat face shades to mid grey, which hard light leaves as it is: only the
    # slopes along the edges turn light or dark.
    Convert(big, "-blur", f"0x{k.Len(1.6)}", "-shade", "135x30", shade)
    letters = os.path.join(tmp, "about-letters.png")
    Convert(fill, shade, "-compose", "HardLight", "-composite", letters)
    rim = os.path.join(tmp, "about-rim.png")
    Convert(big, "-morphology", "EdgeOut", f"Disk:{k.Len(1.5)}", rim)
    Paint(k, image, "#000000", rim, image)
    Compose(image, Cut(tmp, letters, big), "Over", image)

    small = Placed(k, tmp, "about-small.png", SANS_BOLD, 21, "DRAVLON", W // 2,
                   by + bh + 8 * s, kerning=4)
    small_rim = os.path.join(tmp, "about-small-rim.png")
    Convert(small, "-morphology", "EdgeOut", f"Disk:{k.Len(1.5)}", small_rim)
    Paint(k, image, "#000000", small_rim, image)
    Paint(k, image, "#e81c10", small, image)
    Save(image, out)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else HERE
    with tempfile.TemporaryDirectory() as tmp:
        for factor, suffix in ((1, ""), (2, "@2x")):
            k = Scale(factor)
            MainBanner(k, tmp, os.path.join(out, f"banner{suffix}.png"))
            AboutBanner(k, tmp, os.path.join(out, f"about-banner{suffix}.png"))


if __name__ == "__main__":
    main()
