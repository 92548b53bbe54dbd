#!/usr/bin/env python3
"""Start-up of kelbo-dravlon against a bare Qt window with as many check boxes.

Both programs run on one private Xvfb, alternating, for several rounds. For each start it takes
the time from just before the spawn to the first exposed and painted top-level window (marked
inside the process by the preloaded FirstFrameMark library, which then ends the process) and
the peak resident memory the kernel reports for the child. Prints the medians and the two
ratios program / baseline; the target is at most 1.1 for both.

Usage: startup_bench.py --program P --baseline B --preload libkelbo_first_frame.so [--rounds N]
"""

import argparse
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "e2e"))
import xsession  # noqa: E402


def StartOnce(path, env, mark):
    if os.path.exists(mark):
        os.unlink(mark)
    with open(os.devnull, "wb") as null:
        started = time.monotonic_ns()
        pid = os.posix_spawn(path, [path], env, file_actions=[
            (os.POSIX_SPAWN_DUP2, null.fileno(), 1), (os.POSIX_SPAWN_DUP2, null.fileno(), 2)])
    _, status, usage = os.wait4(pid, 0)
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        raise RuntimeError("%s ended with status %r before its first frame" % (path, status))
    with open(mark) as f:
        frame = int(f.read())
    return (frame - started) / 1e6, usage.ru_maxrss


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--baseline", required=True)
    parser.add_argument("--preload", required=True)
    parser.add_argument("--rounds", type=int, default=41)
    args = parser.parse_args()
    try:
        display = xsession.Display()
    except xsession.Skip as why:
        print("skipped: %s" % why)
        return 0
    try:
        with tempfile.TemporaryDirectory(prefix="kelbo-bench-") as home:
            os.makedirs(os.path.join(home, "run"), mode=0o700)
            env = display.Env()
            env.update({"HOME": home, "XDG_CONFIG_HOME": home,
                        "XDG_RUNTIME_DIR": os.path.join(home, "run"),
                        "LD_PRELOAD": os.path.abspath(args.preload),
                        "KELBO_FIRST_FRAME_FILE": os.path.join(home, "frame")})
            env.pop("QT_QPA_PLATFORM", None)
            mark = env["KELBO_FIRST_FRAME_FILE"]
            programs = {"program": args.program, "baseline": args.baseline}
            for path in programs.values():  # warm the page cache and font caches
                StartOnce(path, env, mark)
            times = {name: [] for name in programs}
            memory = {name: [] for name in programs}
            for _ in range(args.rounds):
                for name, path in programs.items():
                    ms, kb = StartOnce(path, env, mark)
                    times[name].append(ms)
                    memory[name].append(kb)
    finally:
        display.Close()
    t = {name: statistics.median(v) for name, v in times.items()}
    m = {name: statistics.median(v) for name, v in memory.items()}
    print("rounds: %d, medians" % args.rounds)
    print("  first frame: kelbo-dravlon %.1f ms, bare window %.1f ms" % (t["program"], t["baseline"]))
    print("  peak memory: kelbo-dravlon %d kB, bare window %d kB" % (m["program"], m["baseline"]))
    print("start-up time ratio: %.3f (target <= 1.1)" % (t["program"] / t["baseline"]))
    print("peak memory ratio:   %.3f (target <= 1.1)" % (m["program"] / m["baseline"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
