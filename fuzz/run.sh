#!/usr/bin/env bash
# Runs every fuzz target of a -DOX_FUZZ=ON build for a bounded time each,
# several at once (one per core; the third argument, OX_FUZZ_JOBS or OX_JOBS
# sets how many).
# Usage: fuzz/run.sh <build dir> <seconds per target> [parallel jobs]
# Each target starts from a fresh corpus made of fuzz/seeds/<name>/ and the
# kept regressions fuzz/regressions/<name>/ (plus the BMP Suite files for the
# BMP reader), with the dictionary fuzz/dicts/<name>.dict. Fails when any
# target finds a crash or a timeout; the input is left in
# <build dir>/fuzz-artifacts/. Once the fault is mended, keep that input as
# fuzz/regressions/<name>/<what it shows>, which CTest replays on every build.
set -u
build=${1:?usage: fuzz/run.sh <build dir> <seconds> [jobs]}
seconds=${2:?usage: fuzz/run.sh <build dir> <seconds> [jobs]}
jobs=${3:-${OX_FUZZ_JOBS:-${OX_JOBS:-$(nproc)}}}
here=$(cd "$(dirname "$0")" && pwd)
testdata="$here/../tests/testdata"
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"

shopt -s nullglob
targets=("$build"/fuzz/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz/run.sh: no fuzz targets in $build/fuzz (configure with -DOX_FUZZ=ON and build)" >&2
  exit 1
fi

# Runs one target; leaves <name>.log, <name>.rc and <name>.corpus (the
# corpus size at the end) in the artifacts folder.
run_one() {
  local bin=$1 name=$2 corpus
  corpus=$(mktemp -d)
  for d in "$here/seeds/$name" "$here/regressions/$name"; do
    for f in "$d"/*; do
      case $(basename "$f") in make_seeds.*|README.md|.gitkeep) continue ;; esac
      cp "$f" "$corpus/$(basename "$d")-$(basename "$f")"
    done
  done
  if [ "$name" = bmp ] && [ -d "$testdata/bmpsuite" ]; then
    for f in "$testdata"/bmpsuite/good/*.bmp "$testdata"/bmpsuite/bad/*.bmp; do
      cp "$f" "$corpus/suite-$(basename "$(dirname "$f")")-$(basename "$f")"
    done
  fi
  local dict=()
  [ -f "$here/dicts/$name.dict" ] && dict=(-dict="$here/dicts/$name.dict")
  echo "$(ls "$corpus" | wc -l)" > "$artifacts/$name.seeds"
  "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "${dict[@]}" \
    -artifact_prefix="$artifacts/$name-" -print_final_stats=1 "$corpus" > "$artifacts/$name.log" 2>&1
  echo $? > "$artifacts/$name.rc"
  ls "$corpus" | wc -l > "$artifacts/$name.corpus"
  rm -rf "$corpus"
}

names=()
for bin in "${targets[@]}"; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  name=${name#fuzz_}
  names+=("$name")
  rm -f "$artifacts/$name".{rc,log,corpus,seeds}
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  echo "== fuzz_$name: ${seconds}s"
  run_one "$bin" "$name" &
done
wait

status=0
printf '%-12s %12s %8s %8s  %s\n' target executions seeds corpus result
for name in "${names[@]}"; do
  rc=$(cat "$artifacts/$name.rc" 2>/dev/null || echo 1)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$artifacts/$name.log" | tail -n 1)
  result=ok
  if [ "$rc" != 0 ]; then
    result="FAILED (log: $artifacts/$name.log)"
    status=1
  fi
  printf '%-12s %12s %8s %8s  %s\n' "$name" "${execs:-?}" "$(cat "$artifacts/$name.seeds" 2>/dev/null)" \
    "$(cat "$artifacts/$name.corpus" 2>/dev/null)" "$result"
done
for name in "${names[@]}"; do
  if [ "$(cat "$artifacts/$name.rc" 2>/dev/null || echo 1)" != 0 ]; then
    echo "---- fuzz_$name" >&2
    tail -n 40 "$artifacts/$name.log" >&2
  fi
done
exit $status
