#!/usr/bin/env python3
"""Each option token through the real kelbo1.exe: one table of command lines, the files each
writes and what they must and must not hold, on a built demo (teams, a null player, markup in
names) and on a real 12-player deathmatch demo.

  option_table.py ANALYZER DEMO-FOLDER WORK-FOLDER
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_pages import hostile_demo  # noqa: E402

ESCAPED = "&lt;script&gt;alert(1)&lt;/script&gt;&amp;&quot;"
ROW = '<td class="rank"'

# (tokens, demo, {file suffix: ([must], [must not])}); the suffixes are all the files written.
# "built" is the demo made here, "real" the 12-player one; the same rules hold on both unless
# a case names one.
CASES = [
    (" /h /c:", "both", {".html": (["<h3>Kill chart</h3>", 'class="byweapon"', 'centre">'],
                                   ["<svg", "Kill charts by weapon", "<script"])}),
    # Ranger's five kills and a team kill agree with the scoreboard's 4: no warning.
    # A team game: the team's result in the head, no player crowned.
    (" /h /c:", "built", {".html": ([ESCAPED, "<h3>Teams</h3>", 'class="result"', "<b>4</b> frags"],
                                    [">idle</span>", 'class="warn"', "Winner"])}),
    (" /h /nk /c:", "both", {".html": (["<h3>Scoreboard</h3>"], ["Kill chart"])}),
    (" /h /nc /c:", "built", {".html": (["<h3>Kill chart</h3>"], ["<h3>Teams</h3>"])}),
    (" /h /w /c:", "both", {".html": (["<h3>Kill charts by weapon</h3>", "</figcaption>"], [])}),
    (" /h /nk /w /c:", "both", {".html": ([], ["Kill chart"])}),
    (" /h /b0 /c:", "both", {".html": (['class="byweapon"'], ["<svg"])}),
    (" /h /b1 /c:", "both", {".html": (["Kills by weapon, horizontal bars</title>",
                                        'class="legend"'], ['class="byweapon"'])}),
    (" /h /b2 /c:", "both", {".html": (["Kills by weapon, vertical bars</title>"],
                                       ['class="byweapon"'])}),
    (" /h /b3 /c:", "both", {".html": (["Kills by weapon, pie</title>"], ['class="byweapon"'])}),
    (" /h /bz /c:", "both", {".html": (['class="byweapon"'], ["<svg"])}),
    (" /h /nz /c:", "both", {".html": (['class="theme-auto left">'], ['centre">'])}),
    (" /h /d /c:", "built", {".html": ([">idle</span>"], [])}),
    (" /h /c: /t3", "real", {".html": ([], [])}),
    (" /c: /gk+", "both", {"-ways.svg": (["<?xml", "Ways+Kills"], ["<script"])}),
    (" /c: /gk+", "built", {"-ways.svg": ([ESCAPED], [])}),
    (" /c: /gt+", "both", {"-time.svg": (["Kills/Time", "<polyline"], [])}),
    (" /h /c: /gkt+", "both", {".html": (["<title>Ways+Kills", "<title>Kills/Time"], ["<?xml"]),
                               "-ways.svg": ([], []), "-time.svg": ([], [])}),
    (" /c: /lh", "both", {"-console.html": (['class="l-obituary"'], [])}),
    (" /c: /lh", "built", {"-console.html": (['class="l-chat"', ESCAPED], ["<i>all"])}),
    (" /c:", "both", {}),
]
# Rows of the scoreboard a case must show, where it says: with /t3 the real demo's best three
# (50, 6 and 5 frags) and the two more who also have 5.
ROWS = {(" /h /c: /t3", "real"): 5}


def main():
    analyzer, demos, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    sources = {"built": None}
    real = os.path.join(demos, "nq15-dm-12players-dm6.dem")
    if os.path.isfile(real):
        sources["real"] = real
    else:
        print(f"no real demo at {real}: the built demo only")
    problems = []
    for n, (tokens, which, files) in enumerate(CASES):
        for kind, source in sources.items():
            if which not in ("both", kind):
                continue
            folder = os.path.join(work, f"case{n}-{kind}")
            os.makedirs(folder)
            demo = os.path.join(folder, "final.dem")
            if source:
                shutil.copyfile(source, demo)
            else:
                hostile_demo(demo)
            r = subprocess.run([analyzer, demo] + tokens.split(), capture_output=True, text=True,
                               stdin=subprocess.DEVNULL, env=dict(os.environ, PATH=""),
                               timeout=120)
            what = f"{tokens!r} on the {kind} demo"
            if r.returncode != 0:
                problems.append(f"{what}: status {r.returncode}: {r.stderr}")
                continue
            written = sorted(e[len("final"):] for e in os.listdir(folder) if e != "final.dem")
            if written != sorted(files):
                problems.append(f"{what}: wrote {written}, expected {sorted(files)}")
            for suffix, (must, must_not) in files.items():
                path = os.path.join(folder, "final" + suffix)
                if not os.path.exists(path):
                    continue
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                problems += [f"{what}: final{suffix} lacks {m!r}" for m in must if m not in text]
                problems += [f"{what}: final{suffix} holds {m!r}" for m in must_not if m in text]
                rows = ROWS.get((tokens, kind))
                if rows is not None and text.count(ROW) != rows:
                    problems.append(f"{what}: {text.count(ROW)} scoreboard rows, not {rows}")
    for p in problems:
        print("FAIL: " + p)
    print(f"{len(problems)} problem(s)" if problems else "every option token does its part")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
