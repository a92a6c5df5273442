#!/usr/bin/env bash
# Sets up everything ox needs on Debian 12, builds it, and runs one command;
# ./setup.sh --help lists the commands and the settings.
set -euo pipefail
cd "$(dirname "$0")"

usage() {
  cat <<EOF
usage: ./setup.sh [COMMAND]

Installs the Debian packages ox needs (with sudo when not root), builds it
into build/ and then:
  run        starts the game (the default)
  test       runs the whole test suite, the web build's too (and, with CI=true
             or OX_FULL_TESTS=1, the sanitizer, thread-sanitizer, soak, fuzz
             and Windows steps)
  build      only builds
  web        builds the game for the browser and serves it on 127.0.0.1
  web-test   the web build's suites under node and its page tests in Chromium
  windows    cross-builds the game for Windows into build/windows/ and zips it
  windows-test  the Windows build's suites, window test and frame comparison
             under Wine
  windows-bench  the Windows build with its effect benches (Google Benchmark
             cross-built too); bench/wine_table.py then runs them beside the
             Linux build's
  -h, --help prints this text (and installs nothing)

Settings read from the environment:
  OX_JOBS=N          build and test jobs of every step: native, web, sanitizers,
                     fuzzers (default: the number of processors, $(nproc) here)
  OX_FULL_TESTS=1    test also runs the sanitizer, soak, fuzz and Windows steps
  CI=true            as OX_FULL_TESTS=1
  OX_SOAK_SECONDS=S  game time of the soak step (default 60)
  OX_FUZZ_SECONDS=S  time of each fuzz target (default 45)
  OX_WEB_PORT=P      the port web serves on (default 8080)
  OX_DRY_RUN=1       prints the configure, build and test commands on stderr
                     instead of running them, and installs nothing
EOF
}

what=${1:-run}
case "$what" in
  -h|--help) usage; exit 0 ;;
  run|test|build|web|web-test|windows|windows-test|windows-bench) ;;
  *) usage >&2; exit 2 ;;
esac

JOBS=${OX_JOBS:-$(nproc)}
if ! [[ $JOBS =~ ^[1-9][0-9]*$ ]]; then
  echo "setup.sh: OX_JOBS must be a whole number above 0, not '$JOBS'" >&2
  exit 2
fi
export OX_JOBS=$JOBS
DRY_RUN=""
[ "${OX_DRY_RUN:-}" != 1 ] || DRY_RUN=1

# step [VAR=VALUE...] COMMAND...: shows the command on stderr and runs it
# with those variables set (only shows it in a dry run).
step() {
  local env=()
  while [ $# -gt 1 ] && [[ $1 != -* && $1 == *=* ]]; do env+=("$1"); shift; done
  [ ${#env[@]} -eq 0 ] || set -- env "${env[@]}" "$@"
  local shown
  printf -v shown ' %q' "$@"
  echo "+$shown" >&2
  [ -n "$DRY_RUN" ] || "$@"
}

# The web build installs and builds what it needs itself (platform/web/web.sh).
case "$what" in
  web) step OX_JOBS="$JOBS" bash platform/web/web.sh serve; exit ;;
  web-test) step OX_JOBS="$JOBS" bash platform/web/web.sh test; exit ;;
  windows) step OX_JOBS="$JOBS" bash platform/windows/windows.sh build; exit ;;
  windows-test) step OX_JOBS="$JOBS" bash platform/windows/windows.sh test; exit ;;
  windows-bench) step OX_JOBS="$JOBS" bash platform/windows/windows.sh bench; exit ;;
esac

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libfreetype-dev libfontconfig-dev fonts-ipafont-gothic fonts-ipafont-mincho fonts-dejavu-core
  libfluidsynth-dev fluid-soundfont-gm libstb-dev libspng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-apps x11-utils openbox imagemagick sox python3
  alsa-utils abcmidi
  libpixman-1-dev libsdl2-mixer-dev libsdl2-ttf-dev
)

# The test command also builds and tests the web build: its packages come in
# the same installation.
if [ "$what" = test ]; then
  mapfile -t WEB_PACKAGES < <(grep -v '^#' platform/web/packages)
  PACKAGES+=("${WEB_PACKAGES[@]}")
  # The full run also tests the Windows build: its cross compiler and Wine
  # come in the same installation, after the one package-list update.
  if [ "${CI:-}" = true ] || [ "${OX_FULL_TESTS:-}" = 1 ]; then
    mapfile -t WINDOWS_PACKAGES < <(grep -v '^#' platform/windows/packages)
    PACKAGES+=("${WINDOWS_PACKAGES[@]}")
  fi
fi

if [ -z "$DRY_RUN" ]; then
  missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO=sudo
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
  fi
fi

build() {  # build DIR [VAR=VALUE...] [cmake args...]: configures and builds DIR
  local dir=$1; shift
  local env=()
  while [ $# -gt 0 ] && [[ $1 != -* && $1 == *=* ]]; do env+=("$1"); shift; done
  step "${env[@]}" cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  step ninja -C "$dir" -j "$JOBS"
}
# run_ctest DIR [VAR=VALUE...]: every suite of DIR; a step that finds no test fails.
run_ctest() {
  local dir=$1; shift
  step "$@" ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$JOBS"
}

case "$what" in
  build)
    build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
    ;;
  run)
    build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOX_TESTS=OFF -DOX_BENCH=OFF
    echo "+ ./build/release/blocks" >&2
    [ -n "$DRY_RUN" ] || exec ./build/release/blocks
    ;;
  test)
    # Tests and benches on whatever an earlier run left in the cache.
    build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOX_TESTS=ON -DOX_BENCH=ON
    run_ctest build/release
    # The web build: the suites under node, the game's page in headless Chromium.
    step OX_JOBS="$JOBS" bash platform/web/web.sh test
    if [ "${CI:-}" = true ] || [ "${OX_FULL_TESTS:-}" = 1 ]; then
      # The same suite under address and undefined-behaviour sanitizers.
      build build/asan -DCMAKE_BUILD_TYPE=Debug -DOX_SANITIZE=ON -DOX_TESTS=ON -DOX_BENCH=OFF
      run_ctest build/asan ASAN_OPTIONS=detect_leaks=0
      # The audio thread's suites under the thread sanitizer, with the real mixer thread.
      step OX_JOBS="$JOBS" bash tests/tsan_suites.sh build/tsan
      # A minute of the soak scene under the leak checker: no leak, memory flat
      # (one process).
      step bash tests/soak.sh build/asan "${OX_SOAK_SECONDS:-60}"
      # Fuzz the file readers for a bounded time: the targets run side by
      # side, OX_JOBS at once; 45 s each keeps the whole step (build included)
      # within 6 minutes on 2 cores.
      build build/fuzz CC=clang CXX=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOX_FUZZ=ON
      step bash fuzz/run.sh build/fuzz "${OX_FUZZ_SECONDS:-45}" "$JOBS"
      # The Windows build under Wine: its suites, the frame comparison, the
      # ox-new game and the real-window test (SDL2, FreeType, libspng and zlib
      # cross-built from source the first time; all of it about 10 minutes
      # on 2 cores).
      step OX_JOBS="$JOBS" bash platform/windows/windows.sh test
    fi
    ;;
esac
