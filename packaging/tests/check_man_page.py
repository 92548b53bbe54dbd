#!/usr/bin/env python3
"""Checks a manual page against what it documents.

    check_man_page.py --source PAGE.1.in [--readme README.md] [--page PAGE.1.gz --man MAN]
                      [--program PROGRAM]

The page's items are the tags of its top-level .TP paragraphs, by section: OPTIONS (option
tokens), FILES (files written), CONFIGURATION FILE (keys) and EXIT STATUS (statuses).

--readme: the analyzer's README lists the same facts: option tokens in its synopsis blocks
    (those beginning with the program's name) and in the first column of its tables, keys in
    the first column of the table under its configuration heading, statuses in the first column
    of the table under its exit status heading, and file names (NAME...) in any table cell.
    Each set must be the page's, both ways; the message names what is missing where.
--page, --man: the built page renders without a warning from man, and the rendered text holds
    every item (as the reader sees it, e.g. /c:CONFIG) and every README fact.
--program: PROGRAM --help, with no display, answers with status 0 and names every option
    token of the page.
"""

import argparse
import gzip
import os
import re
import subprocess
import sys

# An option token as it is documented: its fixed part, then placeholders (X, CONFIG, KINDS),
# a digit range or a brace list of letters, and the closing "+" of the graph token.
TOKEN = re.compile(r"^(--[a-z]+|/[a-z]+:?)((?:[A-Z0-9.+]|\{[^}]*\})*)$")
KEY = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")
FILE = re.compile(r"^NAME[^\s`]*$")

CATEGORIES = {
    "OPTIONS": "option token",
    "FILES": "file",
    "CONFIGURATION FILE": "configuration key",
    "EXIT STATUS": "exit status",
}


def RoffArguments(text):
    """A macro line's arguments, double quotes grouping blanks."""
    return [a[1:-1] if a.startswith('"') else a for a in re.findall(r'"[^"]*"|\S+', text)]


def RoffText(line):
    """What a text line or a font macro line shows, without font changes."""
    if line.startswith("."):
        macro, _, rest = line[1:].partition(" ")
        args = RoffArguments(rest)
        # .BI, .RB and the like alternate fonts with nothing between their arguments.
        line = (" " if macro in ("B", "I", "SM") else "").join(args)
    line = re.sub(r"\\f[BIRP]", "", line)
    return line.replace("\\-", "-").replace("\\(rs", "\\").replace("\\&", "")


def PageItems(source):
    """{section: [tag, ...]} for the top-level .TP paragraphs of a roff page."""
    items, section, depth, want_tag = {}, None, 0, False
    with open(source, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if want_tag:
                items.setdefault(section, []).append(RoffText(line).strip())
                want_tag = False
            elif line.startswith(".SH"):
                section = " ".join(RoffArguments(line[3:]))
                depth = 0
            elif line.startswith(".RS"):
                depth += 1
            elif line.startswith(".RE"):
                depth -= 1
            elif line.startswith(".TP") and depth == 0:
                want_tag = True
    return items


def ProgramName(source):
    """The first name in the page's NAME section."""
    lines = open(source, encoding="utf-8").read().splitlines()
    at = next(i for i, line in enumerate(lines) if line.split()[:2] == [".SH", "NAME"])
    return RoffText(lines[at + 1]).split()[0]


def Normalised(category, tag):
    """The fact a tag stands for, or None when it is not of its section's kind."""
    if category == "option token":
        match = TOKEN.match(tag)
        return match.group(1) if match else None
    if category == "exit status":
        return tag if tag.isdigit() else None
    if category == "configuration key":
        # A key of two words ("kill text") is told by its first, as the README's table is.
        word = tag.split()[0] if tag.split() else ""
        return word if KEY.match(word) else None
    return tag if FILE.match(tag) else None


def ReadmeFacts(readme, program):
    facts = {c: set() for c in CATEGORIES.values()}
    lines = open(readme, encoding="utf-8").read().splitlines()
    heading, fence, synopsis = "", False, False
    table_header = None
    for i, line in enumerate(lines):
        if line.startswith("```"):
            fence, synopsis = not fence, False
            continue
        if fence:
            synopsis = synopsis or line.lstrip().startswith(program + " ")
            if synopsis:
                for word in line.replace("[", " ").replace("]", " ").split():
                    match = TOKEN.match(word)
                    if match:
                        facts["option token"].add(match.group(1))
            continue
        if line.startswith("#"):
            heading = line.lstrip("#").strip().lower()
            continue
        if not line.startswith("|"):
            table_header = None
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if table_header is None:
            following = lines[i + 1] if i + 1 < len(lines) else ""
            if re.match(r"^\|[\s:|-]+\|?$", following):
                table_header = cells[0]
            continue
        if re.match(r"^[\s:-]+$", cells[0]):
            continue  # the separator row
        for cell in cells:
            for quoted in re.findall(r"`([^`]*)`", cell):
                if FILE.match(quoted):
                    facts["file"].add(quoted)
        first = cells[0]
        quoted = re.findall(r"`([^`]*)`", first)
        if "exit" in heading:
            if first.strip("`").isdigit():
                facts["exit status"].add(first.strip("`"))
        elif "configuration" in heading:
            if quoted:
                key = re.match(r"[A-Za-z_][A-Za-z0-9_]*", quoted[0])
                if key:
                    facts["configuration key"].add(key.group(0))
        else:
            for q in quoted:
                match = TOKEN.match(q)
                if match:
                    facts["option token"].add(match.group(1))
    return facts


def Rendered(man, page):
    env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80", MANPAGER="cat", PAGER="cat")
    env.pop("MAN_KEEP_FORMATTING", None)
    # The way lintian asks man for its warnings.
    warn = subprocess.run([man, "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", page],
                          env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    shown = subprocess.run([man, "-l", page], env=env, capture_output=True, text=True)
    return warn, shown


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--readme")
    parser.add_argument("--page")
    parser.add_argument("--man")
    parser.add_argument("--program")
    args = parser.parse_args()
    faults = []
    items = PageItems(args.source)
    page_facts = {c: set() for c in CATEGORIES.values()}
    for section, category in CATEGORIES.items():
        for tag in items.get(section, []):
            fact = Normalised(category, tag)
            if fact is None and (args.readme or category == "option token"):
                faults.append("%s: '%s' in %s is not of that section's kind (%s)"
                              % (args.source, tag, section, category))
            elif fact is not None:
                page_facts[category].add(fact)
    if not page_facts["option token"]:
        faults.append("%s: no option tokens found in OPTIONS" % args.source)

    readme_facts = None
    if args.readme:
        readme_facts = ReadmeFacts(args.readme, ProgramName(args.source))
        for category in CATEGORIES.values():
            if not readme_facts[category]:
                faults.append("%s: found no %s at all; has its layout changed?"
                              % (args.readme, category))
            for fact in sorted(readme_facts[category] - page_facts[category]):
                faults.append("%s lacks the %s %s (listed in %s)"
                              % (args.source, category, fact, args.readme))
            for fact in sorted(page_facts[category] - readme_facts[category]):
                faults.append("%s lists the %s %s, which %s does not"
                              % (args.source, category, fact, args.readme))

    if args.page:
        with gzip.open(args.page, "rt", encoding="utf-8") as f:
            if not f.read().startswith(".TH "):
                faults.append("%s: not a compressed roff page" % args.page)
        warn, shown = Rendered(args.man, args.page)
        if warn.returncode != 0 or warn.stderr.strip():
            faults.append("man warns about %s:\n%s" % (args.page, warn.stderr))
        if shown.returncode != 0 or not shown.stdout.strip():
            faults.append("man -l %s fails (%d):\n%s" % (args.page, shown.returncode, shown.stderr))
        text = shown.stdout
        wanted = [t for tags in items.values() for t in tags]
        if readme_facts:
            wanted += [f for facts in readme_facts.values() for f in facts]
        for item in wanted:
            if not re.search(r"(?<!\S)%s" % re.escape(item), text):
                faults.append("man -l %s does not show '%s'" % (args.page, item))

    if args.program:
        # Without a display: asking for help must not need one.
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        answer = subprocess.run([args.program, "--help"], capture_output=True, text=True,
                                stdin=subprocess.DEVNULL, env=env)
        if answer.returncode != 0:
            faults.append("%s --help ends with status %d" % (args.program, answer.returncode))
        for token in sorted(page_facts["option token"]):
            if not re.search(r"(?<!\S)%s" % re.escape(token), answer.stdout):
                faults.append("%s --help does not name %s" % (args.program, token))

    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
