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
    "kills_by_weapon": dict, "victims": list, "captures": int, "flag_pickups": int,
    "flag_returns": int, "carrier_kills": int,
}
TEAM_FIELDS = {
    "name": str, "players": list, "frags": int, "kills": int, "deaths": int, "team_kills": int,
    "captures": int, "flag_pickups": int, "flag_returns": int, "carrier_kills": int,
}
OWN_FIELDS = ("powerups", "armours", "mega_healths", "damage_taken")
FORMATS = {".dem": "quake1", ".qwd": "quakeworld", ".mvd": "quakeworld", ".dm2": "quake2"}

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


def check_result(where, section, server):
    """The result holds together with the teams or the players it comes from."""
    result, teams = section["result"], section["teams"]
    if not check(set(result) == {"kind", "winner", "score", "margin"}, f"{where}: {result}"):
        return
    for t in teams:
        for field, kind in TEAM_FIELDS.items():
            check(isinstance(t.get(field), kind), f"{where}: team {field} of {t}")
    members = {p["name"]: p for p in section["players"]}
    for t in teams:
        # Run with /d, every member is listed; names shared by several players cannot be told.
        if len(set(t["players"])) != len(t["players"]) or not set(t["players"]) <= set(members):
            continue
        mates = [members[n] for n in t["players"]]
        frags = sum(m["obituary_frags"] if m["frags"] is None else m["frags"] for m in mates)
        check(t["frags"] == frags, f"{where}: team {t['name']} frags {t['frags']}, not {frags}")
        for field in ("kills", "deaths", "team_kills", "captures", "flag_pickups",
                      "flag_returns", "carrier_kills"):
            check(t[field] == sum(m[field] for m in mates), f"{where}: team {t['name']} {field}")
    expected_kind = "teams" if teams else "players"
    check(result["kind"] == expected_kind, f"{where}: kind {result['kind']}")
    score = result["score"]
    check(all(a[1] >= b[1] for a, b in zip(score, score[1:])), f"{where}: score not best first")
    if teams:
        check(sorted(n for n, _ in score) == sorted(t["name"] for t in teams), f"{where}: score")
    if score:
        tie = len(score) > 1 and score[0][1] == score[1][1]
        check(result["winner"] == (None if tie else score[0][0]), f"{where}: winner")
        check(result["margin"] == score[0][1] - (score[1][1] if len(score) > 1 else 0),
              f"{where}: margin")
    for p in section["players"]:
        for field in OWN_FIELDS:
            check((p.get(field) is not None) == server, f"{where}: {field} of {p['name']}")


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
            server = ext == ".mvd"
            check(first.get("recording") == ("server" if server else "client"),
                  f"{name}: recording {first.get('recording')}")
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
                check_result(where, s, server)
                for p in s["players"]:
                    known[(name, p["name"])] = p
            check_players(f"{name} combined", first["format"], doc["combined"]["players"],
                          doc["combined"]["unnamed_victims"])
        duel = "q2-34-duel-q2rdm2.dm2"
        if check((duel, "claire") in known, "the duel's claire is missing"):
            check(known[(duel, "claire")]["frags"] == 4, "claire won 4 to 2")
        mvd = "qw28-mvd-duel-aerowalk.mvd"
        if check((mvd, "reppie") in known, "the server recording's reppie is missing"):
            # The server's own statistics at the match's end: "Armr&mhs: ga:11 ya:14 ra:13 mh:7".
            # Its six spectators are no players, /d or not.
            check(sorted(n for (demo, n) in known if demo == mvd) == ["locust", "reppie"],
                  f"{mvd}: players {sorted(n for (demo, n) in known if demo == mvd)}")
            reppie = known[(mvd, "reppie")]
            check(reppie["armours"] == {"green": 11, "yellow": 14, "red": 13}, f"{reppie}")
            check(reppie["mega_healths"] == 7, f"{reppie['mega_healths']}")
    finally:
        shutil.rmtree(work)
    for f in failures:
        print("FAILED:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
