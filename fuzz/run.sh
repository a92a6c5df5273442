#!/usr/bin/env bash
# Runs every fuzz target of a -DOX_FUZZ=ON build for a bounded time each.
# Usage: fuzz/run.sh <build dir> <seconds per target>
# Each target starts from a fresh corpus made of fuzz/seeds/<name>/ (plus the
# BMP Suite files for the BMP reader). Fails when any target finds a crash;
# the crashing input is left in <build dir>/fuzz-artifacts/.
set -u
build=${1:?usage: fuzz/run.sh <build dir> <seconds>}
seconds=${2:?usage: fuzz/run.sh <build dir> <seconds>}
here=$(cd "$(dirname "$0")" && pwd)
testdata="$here/../../shared/testdata"
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"

shopt -s nullglob
targets=("$build"/fuzz/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz/run.sh: no fuzz targets in $build/fuzz (configure with -DOX_FUZZ=ON and build)" >&2
  exit 1
fi

status=0
for bin in "${targets[@]}"; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  name=${name#fuzz_}
  corpus=$(mktemp -d)
  [ -d "$here/seeds/$name" ] && cp "$here/seeds/$name"/* "$corpus"/ 2>/dev/null
  if [ "$name" = bmp ] && [ -d "$testdata/bmpsuite" ]; then
    for f in "$testdata"/bmpsuite/good/*.bmp "$testdata"/bmpsuite/bad/*.bmp; do
      cp "$f" "$corpus/suite-$(basename "$(dirname "$f")")-$(basename "$f")"
    done
  fi
  echo "== fuzz_$name: $(ls "$corpus" | wc -l) seeds, ${seconds}s"
  if ! "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$artifacts/$name-" -print_final_stats=1 "$corpus" \
      > "$artifacts/$name.log" 2>&1; then
    echo "fuzz_$name FAILED; log: $artifacts/$name.log" >&2
    tail -n 40 "$artifacts/$name.log" >&2
    status=1
  else
    grep -E "^stat::number_of_executed_units|^stat::new_units_added" "$artifacts/$name.log"
  fi
  rm -rf "$corpus"
done
exit $status
