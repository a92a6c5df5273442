#!/usr/bin/env bash
# The web build, called by ./setup.sh web / web-test:
#   platform/web/web.sh build    installs emscripten and Chromium, builds FreeType
#                                from Debian's source and the game into build/web/
#   platform/web/web.sh serve    builds, then serves build/web/ on 127.0.0.1
#   platform/web/web.sh test     builds, then runs the suites under node and the
#                                page tests in headless Chromium
#   platform/web/web.sh bench    frame times, present cost and first frame in Chromium
#                                (and the audio output's latency, cost and underruns)
set -euo pipefail
cd "$(dirname "$0")/../.."
what=${1:-serve}
root=$PWD
deps=$root/build/web-deps
out=$root/build/web
# Debian's emscripten needs Debian's acorn when node is not Debian's own.
export NODE_PATH=/usr/share/nodejs

WEB_PACKAGES=(emscripten chromium python3 cmake ninja-build fonts-ipafont-gothic fonts-ipafont-mincho
  fonts-dejavu-core libgtest-dev libgmock-dev)
missing=()
for p in "${WEB_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# FreeType for the page, from Debian's source package through a private apt
# configuration (the system's own lists are left alone).
freetype() {
  [ -f "$deps/freetype/lib/libfreetype.a" ] && return
  mkdir -p "$deps/apt/lists/partial" "$deps/src"
  # The same archive and release as the system's own package lists.
  local uri suite
  uri=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
  if [ -z "$uri" ]; then
    uri=$(awk '$1 == "deb" {for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) {print $i; exit}}' \
      /etc/apt/sources.list 2>/dev/null || true)
  fi
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  if [ -z "$uri" ] || [ -z "$suite" ]; then
    echo "ox: cannot tell the system's Debian archive for FreeType's source" >&2
    exit 1
  fi
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri $suite main" \
    > "$deps/apt/sources.list"
  local opts=(-o Dir::Etc::SourceList="$deps/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o Dir::State::Lists="$deps/apt/lists")
  apt-get "${opts[@]}" update
  (cd "$deps/src" && apt-get "${opts[@]}" source --download-only freetype)
  local tarball
  tarball=$(ls "$deps"/src/freetype_*.orig.tar.xz | head -1)
  tar -xf "$tarball" -C "$deps/src"
  local src
  src=$(ls -d "$deps"/src/freetype-*/ | head -1)
  emcmake cmake -S "$src" -B "$deps/freetype-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$deps/freetype" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON >/dev/null
  ninja -C "$deps/freetype-build" install >/dev/null
}

build() {
  freetype
  emcmake cmake -S platform/web -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DOX_WEB_FREETYPE="$deps/freetype" -DOX_WEB_TESTS="${OX_WEB_TESTS:-ON}" >/dev/null
  ninja -C "$out" -j "${OX_WEB_JOBS:-$(nproc)}"
}

case "$what" in
  build) build ;;
  serve)
    build
    port=${OX_WEB_PORT:-8080}
    echo "ox: the game is at http://127.0.0.1:$port/ (Ctrl+C stops the server)"
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$out"
    ;;
  test)
    build
    bash platform/web/tests/run.sh "$out"
    ;;
  bench)
    OX_WEB_TESTS=OFF build
    OX_WEB_DIR=$out node --experimental-websocket platform/web/tests/page_bench.mjs
    OX_WEB_DIR=$out node --experimental-websocket platform/web/tests/page_audio_bench.mjs
    ;;
  *) echo "usage: $0 [build|serve|test|bench]" >&2; exit 2 ;;
esac
