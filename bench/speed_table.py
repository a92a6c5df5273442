#!/usr/bin/env python3
"""Runs the speed table: each operation beside its peer (or yardstick) in the
same bench process, the ratio taken from that process's medians, printed with
its target and whether it holds.

    bench/speed_table.py [--bench-dir build/release/bench] [--repetitions 5]
                         [--min-time SECONDS]

The AVX2 and SSE2 rows run their bench with OX_SIMD=avx2 and OX_SIMD=sse2;
the others at the processor's widest set (or OX_SIMD as set by the caller).
A row whose bench names the level its kernels ran at (its label) shows it
beside the operation, so a widest-level row says whether that was AVX-512.
With --repetitions 1 and a small --min-time the table is a quick look that
shows only that every row runs. Exit status 0 when
every row was measured (whether or not its target holds), 1 when a bench or
one of its results was missing.
"""
import argparse
import json
import os
import re
import subprocess
import sys

# label, bench program, OX_SIMD (None: as given), ox bench, peer bench,
# peer's name in the table, target ratio, absolute target in µs (or None).
ROWS = [
    ("DrawAlpha 0.4, 800 x 600, AVX2", "bench_effects", "avx2", "BM_DrawAlpha", "BM_SdlAlphaKeyedRle",
     "SDL alpha+key+RLE", 0.35, None),
    ("DrawAlpha 0.4, 800 x 600, SSE2", "bench_effects", "sse2", "BM_DrawAlpha", "BM_SdlAlphaKeyedRle",
     "SDL alpha+key+RLE", 0.6, None),
    # The keyed rows at the widest level, and at AVX2: what a processor
    # without AVX-512 gets.
    ("keyed Put, transparent runs <= 40 px", "bench_blit", None, "BM_OxKeyedBltFast/maxrun:40",
     "BM_SdlKeyedBlit/maxrun:40/rle:1", "SDL RLE keyed", 0.5, None),
    ("keyed Put, transparent runs <= 40 px, AVX2", "bench_blit", "avx2", "BM_OxKeyedBltFast/maxrun:40",
     "BM_SdlKeyedBlit/maxrun:40/rle:1", "SDL RLE keyed", 0.5, None),
    ("100 keyed sprites 64 x 48", "bench_blit", None, "BM_OxKeyedSprites/w:64", "BM_SdlKeyedSprites/w:64/rle:1",
     "SDL RLE keyed", 0.5, None),
    ("100 keyed sprites 64 x 48, AVX2", "bench_blit", "avx2", "BM_OxKeyedSprites/w:64",
     "BM_SdlKeyedSprites/w:64/rle:1", "SDL RLE keyed", 0.5, None),
    ("Printf, one line", "bench_text", None, "BM_PrintfOneLine", "BM_SdlTtfSolidOneLine", "SDL_ttf solid+blit",
     0.12, None),
    ("mixer, 32 voices, one second", "bench_mixer", None, "BM_Mix32BuffersOneSecond", "BM_SdlMixer32ChunksOneSecond",
     "SDL_mixer", 0.3, None),
    ("DrawRotate 256^2 -> 400^2, 37 deg", "bench_effects_motion", None, "BM_DrawRotate", "BM_SdlScaled256To400",
     "SDL_BlitScaled", 2.5, None),
    ("DrawRotateFloor, full screen", "bench_effects_motion", None, "BM_DrawRotateFloor", "BM_Memcpy800x600",
     "memcpy", 30.0, 1500.0),
]

UNIT_US = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}


def Micro(us):
    """Three significant figures at least, for the microsecond benches too."""
    return "%.3f" % us if us < 10 else "%.1f" % us


def bench_command(path, names, repetitions, min_time, launcher=()):
    """The command line of one bench run: the named benches (None: all) as JSON,
    started through `launcher` (taskset, wine, ...) when one is given."""
    cmd = list(launcher) + [path, "--benchmark_format=json", "--benchmark_repetitions=%d" % repetitions]
    if names is not None:
        cmd.append("--benchmark_filter=^(" + "|".join(re.escape(n) for n in names) + ")$")
    if repetitions > 1:
        cmd.append("--benchmark_report_aggregates_only=true")
    if min_time is not None:
        cmd.append("--benchmark_min_time=%s" % min_time)
    return cmd


def parse_medians(text, repetitions, labels=None):
    """Medians (µs of real time) by bench name, from a JSON report; None when
    the text holds no report. The benches' labels go into `labels` when given."""
    try:
        report = json.loads(text)
    except ValueError:
        return None
    medians = {}
    for b in report.get("benchmarks", []):
        if b.get("error_occurred"):
            continue
        name = b.get("run_name", b["name"])
        if repetitions > 1 and b.get("aggregate_name") != "median":
            continue
        medians[name] = b["real_time"] * UNIT_US.get(b.get("time_unit", "ns"), 1e-3)
        if labels is not None and b.get("label"):
            labels[name] = b["label"]
    return medians


def run_bench(path, names, simd, repetitions, min_time, launcher=(), env=None):
    """Medians (µs of real time) of the named benches (None: all), from one
    process, the labels the benches gave, and why there are none ("" when
    there are)."""
    env = dict(os.environ if env is None else env)
    if simd:
        env["OX_SIMD"] = simd
    env.setdefault("SDL_VIDEODRIVER", "dummy")
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    cmd = bench_command(path, names, repetitions, min_time, launcher)
    try:
        out = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False,
                             stdin=subprocess.DEVNULL, timeout=1800)
    except (OSError, subprocess.TimeoutExpired) as e:
        return {}, {}, str(e)
    labels = {}
    medians = parse_medians(out.stdout.decode("utf-8", "replace"), repetitions, labels)
    if medians is None:
        return {}, {}, "no report (exit %d): %s" % (out.returncode, out.stderr.decode("utf-8", "replace")[-300:])
    return medians, labels, ""


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bench-dir", default=os.path.join(here, "..", "build", "release", "bench"),
                    help="folder of the bench programs")
    ap.add_argument("--repetitions", type=int, default=5, help="runs of each bench; the median is taken")
    ap.add_argument("--min-time", default=None, help="--benchmark_min_time of every run (small: a quick look)")
    args = ap.parse_args()
    if args.repetitions < 1:
        ap.error("--repetitions must be at least 1")

    # One process per bench program and instruction-set setting, for all its rows.
    groups = {}
    for row in ROWS:
        groups.setdefault((row[1], row[2]), set()).update((row[3], row[4]))
    results = {}
    for (program, simd), names in groups.items():
        path = os.path.join(args.bench_dir, program)
        if not os.access(path, os.X_OK):
            results[(program, simd)] = ({}, {}, "no program " + path)
            continue
        results[(program, simd)] = run_bench(path, sorted(names), simd, args.repetitions, args.min_time)

    load = os.getloadavg()
    print("speed table: medians of %d runs, ratio ox / peer in the same process; load average %.2f %.2f %.2f; "
          "OX_SIMD=%s" % (args.repetitions, load[0], load[1], load[2], os.environ.get("OX_SIMD", "(widest)")))
    header = "| operation | peer | peer µs | ox µs | ratio | target | holds |"
    print(header)
    print("|---|---|---|---|---|---|---|")
    missing = 0
    for label, program, simd, ox, peer, peerName, target, absolute in ROWS:
        medians, labels, error = results[(program, simd)]
        if ox in labels:
            label = "%s (ran at %s)" % (label, labels[ox])
        if ox not in medians or peer not in medians:
            missing += 1
            why = error or "missing %s" % " and ".join(n for n in (ox, peer) if n not in medians)
            print("| %s | %s | - | - | - | <= %gx | not measured (%s) |" % (label, peerName, target, why.strip()))
            continue
        o, p = medians[ox], medians[peer]
        ratio = o / p if p > 0 else float("inf")
        holds = ratio <= target and (absolute is None or o <= absolute)
        goal = "<= %gx" % target + (" and <= %g µs" % absolute if absolute is not None else "")
        print("| %s | %s | %s | %s | %.2fx | %s | %s |" % (label, peerName, Micro(p), Micro(o), ratio, goal,
                                                           "yes" if holds else "no"))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
