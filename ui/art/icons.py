#!/usr/bin/env python3
"""Renders kelbo-dravlon.svg into the PNG sizes of the desktop icon theme.

This machine's ImageMagick has no SVG reader, but its drawing language takes SVG path data
as it is. So this reads the small part of SVG the icon uses (rect, path, g, use with
x/y, inherited fill and stroke attributes) and hands the same shapes to `convert -draw`.
Anything else in the file is an error rather than being dropped without a word.

Run it from anywhere; it writes icon48.png ... icon256.png beside itself (or into the folder
given). The program never runs this: the PNGs are committed.
"""

import os
import subprocess
import sys
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
SVG = os.path.join(HERE, "kelbo-dravlon.svg")
SIZES = (48, 64, 128, 256)
NS = {"svg": "http://www.w3.org/2000/svg", "xlink": "http://www.w3.org/1999/xlink"}
INHERITED = ("fill", "stroke", "stroke-width", "stroke-linecap", "stroke-linejoin")
IGNORED = ("title", "desc", "defs")


def Local(tag):
    return tag.split("}", 1)[-1]


def Style(attrs):
    """The drawing settings for the inherited presentation attributes."""
    out = []
    for name in INHERITED:
        if name not in attrs:
            continue
        value = attrs[name]
        out.append(f"{name} '{value}'" if name in ("fill", "stroke") else f"{name} {value}")
    return out


def Draw(element, inherited, ids, out):
    """Appends the drawing commands for element and its children to out."""
    tag = Local(element.tag)
    if tag in IGNORED:
        return
    attrs = dict(inherited)
    attrs.update({k: v for k, v in element.attrib.items() if k in INHERITED})
    if tag in ("svg", "g"):
        for child in element:
            Draw(child, attrs, ids, out)
    elif tag == "use":
        ref = element.get(f"{{{NS['xlink']}}}href") or element.get("href")
        target = ids[ref.lstrip("#")]
        # The referenced shapes' own attributes win; the use element's fill the gaps.
        out.append("push graphic-context")
        out.append(f"translate {element.get('x', '0')},{element.get('y', '0')}")
        Draw(target, attrs, ids, out)
        out.append("pop graphic-context")
    elif tag == "rect":
        x, y = float(element.get("x", 0)), float(element.get("y", 0))
        w, h = float(element.get("width")), float(element.get("height"))
        rx = float(element.get("rx", element.get("ry", 0)))
        ry = float(element.get("ry", rx))
        out += ["push graphic-context", *Style(attrs),
                f"roundrectangle {x},{y} {x + w},{y + h} {rx},{ry}", "pop graphic-context"]
    elif tag == "path":
        out += ["push graphic-context", *Style(attrs), f"path '{element.get('d')}'",
                "pop graphic-context"]
    else:
        raise ValueError(f"the icon uses <{tag}>, which this renderer does not draw")


def Commands(svg_path):
    root = ET.parse(svg_path).getroot()
    ids = {e.get("id"): e for e in root.iter() if e.get("id")}
    width = float(root.get("viewBox").split()[2])
    # The SVG defaults, spelt out: no stroke, black fill.
    commands = []
    Draw(root, {"fill": "#000000", "stroke": "none"}, ids, commands)
    return width, commands


def Render(svg_path, size, out):
    width, commands = Commands(svg_path)
    mvg = [f"viewbox 0 0 {size} {size}", f"scale {size / width},{size / width}", *commands]
    subprocess.run(["convert", "-size", f"{size}x{size}", "xc:none", "-draw", "\n".join(mvg),
                    "-depth", "8", "-define", "png:color-type=6", "-strip", out], check=True)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else HERE
    for size in SIZES:
        Render(SVG, size, os.path.join(out, f"icon{size}.png"))


if __name__ == "__main__":
    main()
