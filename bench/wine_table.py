#!/usr/bin/env python3
"""Runs the effect benches of the Linux build and of the Windows build (under
Wine) on the same pinned cores, taking turns, and prints one row per bench:
its Linux and Wine medians, the ratio Wine / Linux and whether it is within
the target (1.3x).

    bench/wine_table.py [--linux-dir build/release/bench] [--wine-dir build/windows/bench]
                        [--cores 6,7] [--rounds 3] [--repetitions 3] [--min-time 0.1]
                        [--filter REGEX] [--target 1.3] [PROGRAM...]

PROGRAM names the bench programs (default: the effect benches, the blitter's
and the draw's). Each round runs every program once on Linux and once under
Wine, the order swapped every round so that neither side always runs first on
a machine whose load changes; a row's figure on each side is the median of its
rounds' medians. Wine runs in the prefix $WINEPREFIX names, else in
build/windows/wine-bench-prefix (made on first use). Both sides get the same
environment (the headless backend, SDL's dummy drivers, OX_SIMD as set by the
caller), and the report of each names the instruction set its kernels chose.
Exit status 0 when every row was measured on both sides (whether or not its
target holds), 1 when a program or a bench was missing, 2 for bad arguments.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys

from speed_table import Micro, bench_command, parse_medians

PROGRAMS = ["bench_effects", "bench_effects_colour", "bench_effects_filters", "bench_effects_motion", "bench_blit",
            "bench_draw"]
# Rows that time a peer (SDL's blitter, the C library's memcpy and memset)
# rather than the engine's own code: shown, and counted apart.
PEER = re.compile(r"Sdl|Memcpy|Memset|Pixman")


def run(cmd, env, repetitions):
    """The medians of one bench process and the instruction set its kernels
    chose, or None and why."""
    try:
        out = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False,
                             stdin=subprocess.DEVNULL, timeout=3600)
    except (OSError, subprocess.TimeoutExpired) as e:
        return None, str(e)
    text = out.stdout.decode("utf-8", "replace")
    medians = parse_medians(text, repetitions)
    if medians is None or not medians:
        return None, "no report (exit %d): %s" % (out.returncode, out.stderr.decode("utf-8", "replace")[-300:].strip())
    simd = re.search(r'"ox_simd"\s*:\s*"([a-z0-9]+)"', text)
    return (medians, simd.group(1) if simd else "?"), ""


def listed(cmd, env):
    """The names of the benches a program has (--benchmark_list_tests)."""
    try:
        out = subprocess.run(cmd + ["--benchmark_list_tests=true"], env=env, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, check=False, timeout=300)
    except (OSError, subprocess.TimeoutExpired):
        return set()
    return {line.strip() for line in out.stdout.decode("utf-8", "replace").splitlines() if line.strip()}


def wine_prefix(here):
    """The Wine prefix to run in, made (and Wine's crash dialog turned off) when new."""
    prefix = os.environ.get("WINEPREFIX") or os.path.join(here, "..", "build", "windows", "wine-bench-prefix")
    prefix = os.path.abspath(prefix)
    if not os.path.exists(os.path.join(prefix, "system.reg")):
        env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, env=env)
        subprocess.run(["wineboot", "-i"], check=False, **quiet)
        subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\WineDbg", "/v", "ShowCrashDialog", "/t",
                        "REG_DWORD", "/d", "0", "/f"], check=False, **quiet)
        subprocess.run(["wineserver", "-w"], check=False, **quiet)
    return prefix


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    build = os.path.join(here, "..", "build")
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("programs", nargs="*", metavar="PROGRAM", help="bench programs (default: %s)" % " ".join(PROGRAMS))
    ap.add_argument("--linux-dir", default=os.path.join(build, "release", "bench"), help="the Linux build's benches")
    ap.add_argument("--wine-dir", default=os.path.join(build, "windows", "bench"), help="the Windows build's benches")
    ap.add_argument("--cores", default="6,7", help="taskset -c list both sides run on")
    ap.add_argument("--rounds", type=int, default=3, help="turns of Linux and Wine; the median is taken")
    ap.add_argument("--repetitions", type=int, default=3, help="runs of each bench within a process")
    ap.add_argument("--min-time", default="0.1", help="--benchmark_min_time of every run")
    ap.add_argument("--filter", default=None, help="only the benches whose names match this regular expression")
    ap.add_argument("--target", type=float, default=1.3, help="the ratio Wine / Linux a row must stay within")
    args = ap.parse_args()
    if args.rounds < 1 or args.repetitions < 1:
        ap.error("--rounds and --repetitions must be at least 1")
    programs = args.programs or PROGRAMS
    pick = re.compile(args.filter) if args.filter else None

    env = dict(os.environ)
    env.update(OX_PLATFORM="headless", SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    wine_env = dict(env, WINEPREFIX=wine_prefix(here), WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    pin = ["taskset", "-c", args.cores]

    rows = []  # (program, bench, [linux medians], [wine medians], the one side that has it or None)
    simd = {"Linux": set(), "Wine": set()}
    errors = []
    for program in programs:
        sides = {
            "Linux": (os.path.join(args.linux_dir, program), pin, env),
            "Wine": (os.path.join(args.wine_dir, program + ".exe"), pin + ["wine"], wine_env),
        }
        found = {side: os.path.isfile(path) for side, (path, _, _) in sides.items()}
        if not all(found.values()):
            errors.append("%s: no %s" % (program, " and no ".join(p for s, (p, _, _) in sides.items() if not found[s])))
            continue
        times = {"Linux": {}, "Wine": {}}
        # A bench built on one side only (a peer library the other lacks) is
        # shown as such; one that both have must be measured on both.
        names = {side: listed(launcher + [path], side_env) for side, (path, launcher, side_env) in sides.items()}
        for r in range(args.rounds):
            order = ["Linux", "Wine"] if r % 2 == 0 else ["Wine", "Linux"]
            for side in order:
                path, launcher, side_env = sides[side]
                result, error = run(bench_command(path, None, args.repetitions, args.min_time, launcher), side_env,
                                    args.repetitions)
                if result is None:
                    errors.append("%s on %s: %s" % (program, side, error))
                    continue
                medians, level = result
                simd[side].add(level)
                for name, us in medians.items():
                    if pick is None or pick.search(name):
                        times[side].setdefault(name, []).append(us)
        every = {n for n in names["Linux"] | names["Wine"] | set(times["Linux"]) | set(times["Wine"])
                 if pick is None or pick.search(n)}
        for name in sorted(every):
            only = [side for side in names if name in names[side]]
            rows.append((program, name, times["Linux"].get(name, []), times["Wine"].get(name, []),
                         only[0] if len(only) == 1 else None))

    load = os.getloadavg()
    print("Linux and Wine: medians of %d rounds of %d runs each (--benchmark_min_time=%s), taskset -c %s; "
          "kernels: Linux %s, Wine %s; load average %.2f %.2f %.2f" %
          (args.rounds, args.repetitions, args.min_time, args.cores, "/".join(sorted(simd["Linux"])) or "-",
           "/".join(sorted(simd["Wine"])) or "-", load[0], load[1], load[2]))
    print("| program | bench | Linux µs | Wine µs | Wine / Linux | within %gx |" % args.target)
    print("|---|---|---|---|---|---|")
    missing = 0
    held = {True: [0, 0], False: [0, 0]}  # peer?: [within, beyond]
    for program, name, linux, wine, only in rows:
        peer = bool(PEER.search(name))
        label = name + (" (peer)" if peer else "")
        if not linux or not wine:
            missing += 0 if only and (linux or wine) else 1
            print("| %s | %s | %s | %s | - | %s |" % (
                program, label, Micro(statistics.median(linux)) if linux else "-",
                Micro(statistics.median(wine)) if wine else "-", "built on %s only" % only if only else "not measured"))
            continue
        lu, wu = statistics.median(linux), statistics.median(wine)
        ratio = wu / lu if lu > 0 else float("inf")
        within = ratio <= args.target
        held[peer][0 if within else 1] += 1
        print("| %s | %s | %s | %s | %.2fx | %s |" % (program, label, Micro(lu), Micro(wu), ratio,
                                                    "yes" if within else "no"))
    print("engine rows within %gx: %d of %d; peer rows: %d of %d" % (
        args.target, held[False][0], sum(held[False]), held[True][0], sum(held[True])))
    for e in errors:
        print("not measured: " + e, file=sys.stderr)
    return 1 if missing or errors else 0


if __name__ == "__main__":
    sys.exit(main())
