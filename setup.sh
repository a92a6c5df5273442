#!/usr/bin/env bash
# Sets up everything ox needs on Debian 12, builds it, and then:
#   ./setup.sh run     starts the game (the default)
#   ./setup.sh test    runs the whole test suite, the web build's too (and the sanitizer build in CI)
#   ./setup.sh build   only builds
#   ./setup.sh web     builds the game for the browser and serves it on 127.0.0.1
#   ./setup.sh web-test  the web build's suites under node and its page tests in Chromium
#   ./setup.sh windows   cross-builds the game for Windows and zips it; windows-test runs its suites under Wine
set -euo pipefail
cd "$(dirname "$0")"
what=${1:-run}
# The web build installs and builds what it needs itself (platform/web/web.sh).
case "$what" in
  web) exec bash platform/web/web.sh serve ;;
  web-test) exec bash platform/web/web.sh test ;;
  windows) exec bash platform/windows/windows.sh build ;;
  windows-test) exec bash platform/windows/windows.sh test ;;
esac

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libfreetype-dev libfontconfig-dev fonts-ipafont-gothic fonts-ipafont-mincho fonts-dejavu-core
  libfluidsynth-dev fluid-soundfont-gm libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-apps x11-utils imagemagick sox python3
  alsa-utils abcmidi
  libpixman-1-dev
)

# The test command also builds and tests the web build: its packages come in
# the same installation.
if [ "$what" = test ]; then
  mapfile -t WEB_PACKAGES < <(grep -v '^#' platform/web/packages)
  PACKAGES+=("${WEB_PACKAGES[@]}")
fi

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

JOBS=$(nproc)
build() {  # build DIR [cmake args...]
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  ninja -C "$dir"
}

case "$what" in
  build)
    build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
    ;;
  run)
    build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOX_TESTS=OFF -DOX_BENCH=OFF
    exec ./build/release/blocks
    ;;
  test)
    build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
    (cd build/release && ctest --output-on-failure -j "$JOBS")
    # The web build: the suites under node, the game's page in headless Chromium.
    bash platform/web/web.sh test
    if [ "${CI:-}" = true ] || [ "${OX_FULL_TESTS:-}" = 1 ]; then
      # The same suite under address and undefined-behaviour sanitizers.
      build build/asan -DCMAKE_BUILD_TYPE=Debug -DOX_SANITIZE=ON -DOX_BENCH=OFF
      (cd build/asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j "$JOBS")
      # The audio thread's suites under the thread sanitizer, with the real mixer thread.
      bash tests/tsan_suites.sh build/tsan
      # A minute of the soak scene under the leak checker: no leak, memory flat.
      bash tests/soak.sh build/asan "${OX_SOAK_SECONDS:-60}"
      # Fuzz the file readers for a bounded time: the targets run side by
      # side, one per core; 45 s each keeps the whole step (build included)
      # within 6 minutes on 2 cores.
      if [ -x fuzz/run.sh ] || [ -f fuzz/run.sh ]; then
        CC=clang CXX=clang++ build build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOX_FUZZ=ON
        bash fuzz/run.sh build/fuzz "${OX_FUZZ_SECONDS:-45}" "$JOBS"
      fi
    fi
    ;;
  *)
    echo "usage: $0 [run|test|build|web|web-test]" >&2
    exit 2
    ;;
esac
