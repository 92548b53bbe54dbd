#!/usr/bin/env python3
"""NAME.json of the real kelbo1.exe on the real demos, parsed and checked against its schema,
against itself (every kill is someone's death, the weapons add up to the kills) and against
what the demos themselves print (the duel's "claire wins, 4 to 2")."""
import json
import os
import shutil
import subprocess
import sys
import tempfile

PLAYER_FIELDS = {
    "name": str, "raw_name": str, "team": (str, type(None)), "frags": (int, type(None)),
    "kills": int, "deaths": int, "suicides": int, "team_kills": int,
    "kills_by_weapon": dict, "victims": list,
}
FORMATS = {".dem": "quake1", ".qwd": "quakeworld", ".dm2": "quake2"}

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
    return ok


def readable(raw):
    """The name as the analyzer should show it, worked out here from the bytes alone."""
    out = []
    for ch in raw:
        c = ord(ch) & 0x7F
        if c == 0x10:
            out.append("[")
        elif c == 0x11:
            out.append("]")
        elif 0x12 <= c <= 0x1B:
            out.append(chr(ord("0") + c - 0x12))
        elif c < 0x20 or c == 0x7F:
            out.append("_")
        else:
            out.append(chr(c))
    return "".join(out)


def check_players(where, game, players, unnamed_victims=0):
    for p in players:
        for field, kind in PLAYER_FIELDS.items():
            if not check(field in p and isinstance(p[field], kind), f"{where}: {field} of {p}"):
                return
        name = p["name"]
        check(all(ord(c) <= 0xFF for c in p["raw_name"]), f"{where}: raw_name of {name}")
        check(readable(p["raw_name"]) == name, f"{where}: {name!r} is not {p['raw_name']!r} read")
        check(sum(p["kills_by_weapon"].values()) == p["kills"], f"{where}: weapons of {name}")
        check(sum(v["kills"] for v in p["victims"]) <= p["kills"], f"{where}: victims of {name}")
        check(p["suicides"] <= p["deaths"], f"{where}: suicides of {name}")
    unmatched = sum(p["kills"] - sum(v["kills"] for v in p["victims"]) for p in players)
    check(unmatched == unnamed_victims, f"{where}: {unmatched} kills with no victim in the table")
    deaths = sum(p["deaths"] for p in players)
    # Quake 2's team kills name their victim; the others' do not.
    expected = sum(p["kills"] + p["suicides"] for p in players) - unnamed_victims
    if game == "quake2":
        expected += sum(p["team_kills"] for p in players)
    check(deaths == expected, f"{where}: {deaths} deaths, but kills and suicides make {expected}")


def run(exe, demo, work):
    config = os.path.join(work, "kelbo1.cfg")
    with open(config, "w") as f:
        f.write("json = yes\n")
    line = f"{exe} {demo} /s /d /c:{config} /li"
    env = dict(os.environ, KELBO_COMMAND_LINE=line, PATH=work)
    done = subprocess.run(line.split(" "), env=env, capture_output=True, timeout=120)
    return done.returncode, done.stderr.decode("latin-1")


def main():
    exe, demos = sys.argv[1], sys.argv[2]
    if not os.path.isdir(demos):
        print(f"no real demos at {demos}: skipped")
        return 77
    work = tempfile.mkdtemp(prefix="kelbo-json-")
    try:
        known = {}
        for name in sorted(os.listdir(demos)):
            ext = os.path.splitext(name)[1]
            if ext not in FORMATS or "variant" in name:
                continue
            copy = os.path.join(work, name)
            shutil.copyfile(os.path.join(demos, name), copy)
            status, err = run(exe, copy, work)
            if not check(status == 0, f"{name}: status {status}: {err}"):
                continue
            with open(os.path.join(work, os.path.splitext(name)[0] + ".json"), encoding="utf-8") as f:
                doc = json.load(f)
            check(set(doc) >= {"demos", "combined"}, f"{name}: top level {sorted(doc)}")
            first = doc["demos"][0]
            check(first["file"] == copy, f"{name}: file {first['file']}")
            check(first["format"] == FORMATS[ext], f"{name}: format {first['format']}")
            check(isinstance(first["protocol"], int), f"{name}: protocol")
            if "truncated" in name:
                check(first["cut_off"], f"{name}: cut_off")
            # A demo cut off says so on standard error as well, and only then.
            check(first["cut_off"] == ("is cut off" in err), f"{name}: cut_off and {err!r}")
            for i, s in enumerate(first["sections"]):
                where = f"{name} section {i + 1}"
                for field, kind in {"map": str, "title": str, "duration": (int, float),
                                    "players": list}.items():
                    check(isinstance(s.get(field), kind), f"{where}: {field}")
                check(s["duration"] >= 0, f"{where}: duration")
                check_players(where, first["format"], s["players"], s["unnamed_victims"])
                for p in s["players"]:
                    known[(name, p["name"])] = p
            check_players(f"{name} combined", first["format"], doc["combined"]["players"],
                          doc["combined"]["unnamed_victims"])
        duel = "q2-34-duel-q2rdm2.dm2"
        if check((duel, "claire") in known, "the duel's claire is missing"):
            check(known[(duel, "claire")]["frags"] == 4, "claire won 4 to 2")
    finally:
        shutil.rmtree(work)
    for f in failures:
        print("FAILED:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
