#!/usr/bin/env bash
# The set-up script's command line, with the package, build and test programs
# replaced by stubs that record any call: --help and -h print the commands and
# settings and touch nothing; an unknown command prints the same on stderr and
# exits 2; the test command's plan (a dry run) configures the release build
# with tests and benches on whatever the cache holds, runs no ctest step that
# may find no test, and bounds every step by OX_JOBS.
#   bash tests/setup_script.sh SOURCE_DIR
set -u
src=$(cd "${1:?usage: setup_script.sh SOURCE_DIR}" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir "$tmp/bin"
for p in dpkg-query apt-get sudo cmake ninja ctest xvfb-run emcc node python3 clang; do
  printf '#!/bin/sh\necho "%s $*" >> "%s/calls"\nexit 1\n' "$p" "$tmp" > "$tmp/bin/$p"
  chmod +x "$tmp/bin/$p"
done
# run [VAR=VALUE...] ARGS...: the script under the stubs, with only those of
# its settings given; sets rc, out and err.
run() {
  local vars=()
  while [[ $# -gt 0 && ( $1 == OX_*=* || $1 == CI=* ) ]]; do vars+=("$1"); shift; done
  env -u OX_JOBS -u OX_DRY_RUN -u OX_FULL_TESTS -u CI PATH="$tmp/bin:$PATH" "${vars[@]}" \
    bash "$src/setup.sh" "$@" >"$tmp/out" 2>"$tmp/err" </dev/null
  rc=$?
  out=$(cat "$tmp/out")
  err=$(cat "$tmp/err")
}
no_calls() {
  [ ! -s "$tmp/calls" ] || fail "$1 ran: $(cat "$tmp/calls")"
}

for arg in --help -h; do
  run "$arg"
  [ "$rc" = 0 ] || fail "$arg: exit status $rc"
  [ -z "$err" ] || fail "$arg wrote on stderr: $err"
  for word in run test build web web-test windows windows-test windows-bench OX_JOBS OX_FULL_TESTS CI=true OX_SOAK_SECONDS OX_FUZZ_SECONDS \
      OX_WEB_PORT OX_DRY_RUN; do
    grep -qw -- "$word" "$tmp/out" || fail "$arg does not mention $word"
  done
  no_calls "$arg"
done
help=$out

for arg in frobnicate --bogus; do
  run "$arg"
  [ "$rc" = 2 ] || fail "$arg: exit status $rc, not 2"
  [ -z "$out" ] || fail "$arg wrote on stdout: $out"
  [ "$err" = "$help" ] || fail "$arg: stderr is not the help text: $err"
  no_calls "$arg"
done

# The Windows commands hand over to windows.sh with the jobs given.
for pair in windows:build windows-test:test windows-bench:bench; do
  run OX_DRY_RUN=1 OX_JOBS=3 "${pair%%:*}"
  [ "$rc" = 0 ] || fail "${pair%%:*}: exit status $rc: $err"
  [ "$err" = "+ env OX_JOBS=3 bash platform/windows/windows.sh ${pair#*:}" ] || fail "${pair%%:*} plans: $err"
  no_calls "a dry run of ${pair%%:*}"
done

run OX_JOBS=0 build
[ "$rc" = 2 ] || fail "OX_JOBS=0: exit status $rc, not 2"
no_calls "OX_JOBS=0"

# The full test command's steps (CI=true) in a dry run, with OX_JOBS given
# and left to its default.
for jobs in 3 ""; do
  if [ -n "$jobs" ]; then run OX_DRY_RUN=1 CI=true OX_JOBS=$jobs test; else run OX_DRY_RUN=1 CI=true test; fi
  [ "$rc" = 0 ] || fail "dry run (OX_JOBS=$jobs): exit status $rc: $err"
  no_calls "a dry run"
  n=${jobs:-$(nproc)}
  echo "$err" | grep -q -- '^+ cmake -S \. -B build/release .*-DOX_TESTS=ON' \
    || fail "test does not turn tests on in build/release: $err"
  echo "$err" | grep -q -- '^+ cmake -S \. -B build/release .*-DOX_BENCH=ON' \
    || fail "test does not turn benches on in build/release: $err"
  [ "$(echo "$err" | grep -c -- ' ctest ')" -ge 2 ] || fail "expected the release and sanitizer ctest steps: $err"
  while read -r line; do
    case "$line" in
      *" ctest "*) [[ $line == *" --no-tests=error"* && $line == *" -j $n"* ]] \
        || fail "ctest step without --no-tests=error or -j $n: $line" ;;
      *" ninja "*) [[ $line == *" -j $n"* ]] || fail "build step without -j $n: $line" ;;
      *web.sh*|*tsan_suites.sh*|*windows.sh*) [[ $line == *"OX_JOBS=$n "* ]] || fail "step without OX_JOBS=$n: $line" ;;
      *fuzz/run.sh*) [[ $line == *" $n" ]] || fail "fuzz step without $n jobs: $line" ;;
    esac
  done <<<"$err"
  for s in web.sh tsan_suites.sh soak.sh fuzz/run.sh build/asan build/fuzz windows.sh; do
    echo "$err" | grep -q -- "$s" || fail "the full test command has no $s step"
  done
done
echo PASS
