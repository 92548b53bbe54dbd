#!/usr/bin/env python3
"""The story in NAME.json of the real kelbo1.exe on real one-level demos, against a count of our
own from the death lines of the console page: each line the page marks as a death is read here
by the players' names alone (the victim first, the killer the other name in the line, none for
a death of one's own), and the streaks, multi-kills, rivals and first blood worked out again."""
import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

DEMOS = ["qw28-mvd-duel-aerowalk.mvd", "qw28-dm-2players-start.qwd", "q2-34-duel-q2rdm2.dm2"]
LINE = re.compile(r'<li class="l-obituary"><span class="ts">([0-9:.]+)</span>'
                  r'<span class="kind">[^<]*</span><span class="tx">(.*?)</span></li>')
RUN_SECONDS = 3.0
STAMP = 0.1  # the console page's times are cut to a tenth

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def seconds(stamp):
    total = 0.0
    for part in stamp.split(":"):
        total = total * 60 + float(part)
    return total


def deaths(page, names):
    """(time, killer or None, victim) for each death line, by the names alone."""
    out = []
    by_length = sorted(names, key=len, reverse=True)
    for stamp, text in LINE.findall(page):
        text = html.unescape(text)
        victim = next((n for n in by_length if text.startswith(n + " ")), None)
        if victim is None:
            continue
        rest = text[len(victim):]
        killer = next((n for n in by_length if n != victim and n in rest), None)
        out.append((seconds(stamp), killer, victim))
    return out


def story(events, names):
    """Each player's longest streak, runs of 2+ and best run, and whether a run's edge was too
    close to 3 s to tell at a tenth; rivals by count, ties to whoever reached it first."""
    s = {n: {"streak": 0, "best_streak": 0, "run": 0, "last": None, "runs": 0, "best_run": 0,
             "unsure": False} for n in names}
    pair = {}
    reached = {}
    for order, (t, killer, victim) in enumerate(events):
        if killer is not None:
            k = s[killer]
            k["streak"] += 1
            k["best_streak"] = max(k["best_streak"], k["streak"])
            if k["last"] is not None and abs((t - k["last"]) - RUN_SECONDS) <= STAMP:
                k["unsure"] = True
            if k["last"] is not None and t - k["last"] <= RUN_SECONDS:
                k["run"] += 1
            else:
                k["run"] = 1
            if k["run"] == 2:
                k["runs"] += 1
            if k["run"] >= 2:
                k["best_run"] = max(k["best_run"], k["run"])
            k["last"] = t
            pair[(killer, victim)] = pair.get((killer, victim), 0) + 1
            reached[(killer, victim)] = order
        v = s[victim]
        v["streak"] = 0
        v["run"] = 0
        v["last"] = None

    def rival(candidates):
        best = None
        for key in candidates:
            n = pair[key]
            if best is None or n > pair[best] or (n == pair[best] and reached[key] < reached[best]):
                best = key
        return best

    for n in names:
        nem = rival([p for p in pair if p[1] == n])
        fav = rival([p for p in pair if p[0] == n])
        s[n]["nemesis"] = nem[0] if nem else None
        s[n]["favourite"] = fav[1] if fav else None
    return s


def main():
    exe, demo_dir = sys.argv[1], sys.argv[2]
    if not os.path.isdir(demo_dir):
        print(f"no real demos in {demo_dir}; skipped")
        return 77
    with tempfile.TemporaryDirectory() as tmp:
        config = os.path.join(tmp, "k.cfg")
        with open(config, "w") as f:
            f.write("json = yes\n")
        for name in DEMOS:
            source = os.path.join(demo_dir, name)
            if not os.path.isfile(source):
                print(f"no {name}; skipped")
                continue
            demo = os.path.join(tmp, name)
            shutil.copy(source, demo)
            subprocess.run([exe, demo, "/s", "/d", f"/c:{config}", "/lh"], check=True,
                           env={**os.environ, "PATH": "/nonexistent"}, capture_output=True)
            stem = os.path.splitext(demo)[0]
            with open(stem + ".json", encoding="utf-8") as f:
                data = json.load(f)
            with open(stem + "-console.html", encoding="utf-8", errors="replace") as f:
                page = f.read()
            sections = data["demos"][0]["sections"]
            check(len(sections) == 1, f"{name}: one level")
            section = sections[0]
            names = [p["name"] for p in section["players"]]
            events = deaths(page, names)
            check(any(k for _, k, _ in events), f"{name}: kills read from its death lines")
            ours = story(events, names)
            for p in section["players"]:
                o = ours[p["name"]]
                what = f"{name}, {p['name']}"
                check(p["longest_streak"] == o["best_streak"],
                      f"{what}: longest streak {p['longest_streak']}, ours {o['best_streak']}")
                if not o["unsure"]:
                    check((p["multi_kills"], p["best_multi_kill"]) == (o["runs"], o["best_run"]),
                          f"{what}: multi-kills {p['multi_kills']}/{p['best_multi_kill']}, "
                          f"ours {o['runs']}/{o['best_run']}")
                check(p["nemesis"] == o["nemesis"],
                      f"{what}: nemesis {p['nemesis']}, ours {o['nemesis']}")
                check(p["favourite_victim"] == o["favourite"],
                      f"{what}: favourite victim {p['favourite_victim']}, ours {o['favourite']}")
            kills = [e for e in events if e[1] is not None]
            blood = section["first_blood"]
            if kills:
                t, killer, victim = kills[0]
                check(blood is not None and blood["killer"] == killer and blood["victim"] == victim
                      and abs(blood["time"] - t) <= STAMP,
                      f"{name}: first blood {blood}, ours {killer} on {victim} at {t}")
            else:
                check(blood is None, f"{name}: first blood {blood} without a kill")
            print(f"{name}: {len(events)} death lines, {len(kills)} kills; first blood {blood}")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
