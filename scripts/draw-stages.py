#!/usr/bin/env python3
"""Draws docs/analyzer-stages.svg, the analyzer's stages for a newcomer: what a run passes
through, left to right, the run itself above them and the shared layers below.

    python3 scripts/draw-stages.py [OUT.svg]   (default: docs/analyzer-stages.svg)
    python3 scripts/draw-stages.py --check     (exit 1 when the committed picture is not what
                                                 this script draws)
"""
import sys
from pathlib import Path
from xml.sax.saxutils import escape

W, H = 980, 452
STAGES = [  # folder, what it does, what it hands on
    ("cli/", ["the request:", "raw command line,", "grammar, options,", "configuration file"],
     "request"),
    ("demo/", ["framing and one", "reader per format", "(Quake 1, QuakeWorld,", "Quake 2, server)"],
     "events"),
    ("stats/", ["death messages,", "players, teams,", "sections, series,", "one clock"], "match"),
    ("render/", ["logs, JSON, pages,", "graphs from one", "view; one table", "of outputs"], "bytes"),
    ("io/", ["paths, probes,", "staged files (all", "or nothing), the", "console spool"], None),
]
BOX_W, BOX_H, GAP, TOP = 150, 120, 46, 150
LEFT = (W - (len(STAGES) * BOX_W + (len(STAGES) - 1) * GAP)) // 2

INK, MUTED, STAGE, RUN, BASE = "#1b2430", "#4a5566", "#e8f0fb", "#fdf1dc", "#eef3ea"


def text(x, y, s, size=13, weight="normal", anchor="middle", fill=INK):
    return (f'<text x="{x}" y="{y}" font-size="{size}" font-weight="{weight}" '
            f'text-anchor="{anchor}" fill="{fill}">{escape(s)}</text>')


def box(x, y, w, h, fill, title, lines):
    out = [f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="8" fill="{fill}" '
           f'stroke="{MUTED}" stroke-width="1.2"/>',
           text(x + w / 2, y + 24, title, 15, "bold")]
    out += [text(x + w / 2, y + 46 + 17 * i, line, 12.5, fill=MUTED) for i, line in enumerate(lines)]
    return out


def arrow(x1, y1, x2, y2, label=None):
    out = [f'<line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}" stroke="{INK}" stroke-width="1.6" '
           f'marker-end="url(#head)"/>']
    if label:
        out.append(text((x1 + x2) / 2, min(y1, y2) - 7, label, 11.5, fill=MUTED))
    return out


def draw():
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {W} {H}" width="{W}" '
             f'height="{H}" font-family="Liberation Sans, Arial, sans-serif" role="img" '
             f'aria-labelledby="t d">',
             '<title id="t">The analyzer\'s stages</title>',
             '<desc id="d">app/ runs the stages in turn: cli/ reads the request, demo/ reads the '
             'demo into events, stats/ counts them into the match, render/ writes every output '
             'from it, io/ puts the files in place; common/ and platform/ lie below both '
             'programs.</desc>',
             '<defs><marker id="head" viewBox="0 0 10 10" refX="9" refY="5" markerWidth="8" '
             f'markerHeight="8" orient="auto"><path d="M0,0 L10,5 L0,10 z" fill="{INK}"/>'
             '</marker></defs>',
             f'<rect width="{W}" height="{H}" fill="#ffffff"/>']
    # The run, above the stages it calls in turn.
    run_x, run_w = LEFT, len(STAGES) * BOX_W + (len(STAGES) - 1) * GAP
    parts += box(run_x, 26, run_w, 70, RUN, "app/  the run", [])
    parts.append(text(run_x + run_w / 2, 76, "parse  \u2192  count  \u2192  select  \u2192  plan  "
                      "\u2192  write  \u2192  open", 13, fill=MUTED))
    for i, (folder, lines, hands) in enumerate(STAGES):
        x = LEFT + i * (BOX_W + GAP)
        parts += box(x, TOP, BOX_W, BOX_H, STAGE, folder, lines)
        parts += arrow(x + BOX_W / 2, 96, x + BOX_W / 2, TOP - 2)
        if hands:
            parts += arrow(x + BOX_W + 2, TOP + BOX_H / 2, x + BOX_W + GAP - 2, TOP + BOX_H / 2,
                           hands)
    # Below both programs.
    base_y = TOP + BOX_H + 50
    half = (run_w - GAP) / 2
    parts += box(LEFT, base_y, half, 84, BASE, "common/",
                 ["facts both programs share: the switch table", "(token, caption, kind letters),"
                  " file names, text"])
    parts += box(LEFT + half + GAP, base_y, half, 84, BASE, "platform/",
                 ["starting a program and waiting for it,", "the desktop opener, the registry"])
    parts.append(text(W / 2, H - 14, "The front end (core/, settings/, ui/) stands on common/ and "
                      "platform/ too; no stage includes it.", 12, fill=MUTED))
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def main():
    committed = Path(__file__).resolve().parent.parent / "docs" / "analyzer-stages.svg"
    if sys.argv[1:] == ["--check"]:
        if committed.read_text(encoding="utf-8") != draw():
            print(f"{committed} is not what {Path(__file__).name} draws: run it again")
            return 1
        return 0
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else committed
    out.write_text(draw(), encoding="utf-8")
    print(f"wrote {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
