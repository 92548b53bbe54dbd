#!/usr/bin/env python3
"""Every CTest test of a build carries a label of its layer and one of its kind.

  check_labels.py CTEST BUILD-FOLDER LAYERS KINDS

LAYERS and KINDS are lists split by ';'. CTest writes its log into the folder it lists, and
this runs inside a CTest run of that same build: so it lists a copy of the build's test files,
which name the real build's programs and discovered cases by absolute path.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile


def main():
    ctest, build, layers, kinds = sys.argv[1:5]
    layers, kinds = set(layers.split(";")), set(kinds.split(";"))
    with tempfile.TemporaryDirectory() as copy:
        for folder, _, files in os.walk(build):
            if "CTestTestfile.cmake" in files:
                target = os.path.join(copy, os.path.relpath(folder, build))
                os.makedirs(target, exist_ok=True)
                shutil.copy(os.path.join(folder, "CTestTestfile.cmake"), target)
        listing = subprocess.run([ctest, "--test-dir", copy, "--show-only=json-v1"],
                                 check=True, capture_output=True).stdout
    tests = json.loads(listing.decode("utf-8", "replace"))["tests"]
    wrong = []
    for test in tests:
        labels = set()
        for prop in test.get("properties", []):
            if prop["name"] == "LABELS":
                labels = set(prop["value"])
        if len(labels & layers) != 1 or len(labels & kinds) < 1 or labels - layers - kinds:
            wrong.append(f"{test['name']}: {sorted(labels)}")
    # Too few tests listed means the listing itself went wrong, not that all is well.
    if len(tests) < 2:
        wrong.append(f"only {len(tests)} tests listed in {build}")
    if wrong:
        print(f"{len(wrong)} of {len(tests)} tests want one layer of {sorted(layers)} and a "
              f"kind of {sorted(kinds)}:")
        print("\n".join("  " + w for w in wrong))
        return 1
    print(f"{len(tests)} tests, each with its layer and kind")
    return 0


if __name__ == "__main__":
    sys.exit(main())
