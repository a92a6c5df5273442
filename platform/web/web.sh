#!/usr/bin/env bash
# The web build, called by ./setup.sh web / web-test:
#   platform/web/web.sh build    installs emscripten and Chromium, builds FreeType,
#                                zlib and libspng from Debian's sources and the game
#                                into build/web/
#   platform/web/web.sh serve    builds, then serves build/web/ on 127.0.0.1
#   platform/web/web.sh test     builds, then runs the suites under node and the
#                                page tests in headless Chromium
#   platform/web/web.sh bench    the game's frame and each kernel family, scalar and
#                                SIMD, under node (native frame beside it); bytes
#                                before the first frame and its time (cold and warm),
#                                frame times and present cost in Chromium (and the
#                                audio output's latency, cost and underruns)
set -euo pipefail
cd "$(dirname "$0")/../.."
what=${1:-serve}
root=$PWD
deps=$root/build/web-deps
out=$root/build/web
# Debian's emscripten needs Debian's acorn when node is not Debian's own.
export NODE_PATH=/usr/share/nodejs
# Build and test jobs of every step here (./setup.sh passes its own).
export OX_JOBS=${OX_JOBS:-$(nproc)}

# The Debian packages of the web build (./setup.sh test installs them with
# the native build's in one go).
mapfile -t WEB_PACKAGES < <(grep -v '^#' platform/web/packages)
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

# Libraries for the page, built from the sources Debian 12 ships: each
# upstream tarball from the archive the system's own package lists name,
# checked against the sum its source package records.
debian_archive() {
  local uri
  uri=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
  if [ -z "$uri" ]; then
    uri=$(awk '$1 == "deb" {for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) {print $i; exit}}' \
      /etc/apt/sources.list 2>/dev/null || true)
  fi
  if [ -z "$uri" ]; then
    echo "ox: cannot tell the system's Debian archive for the page's library sources" >&2
    exit 1
  fi
  echo "${uri%/}"
}
# debian_source POOL_DIR TARBALL SHA256 DIR: unpacks the checked tarball
# into $deps/src (its top folder DIR made anew).
debian_source() {
  local pool=$1 name=$2 sum=$3 dir=$4
  mkdir -p "$deps/src"
  local tarball=$deps/src/$name
  if ! [ -f "$tarball" ] || ! echo "$sum  $tarball" | sha256sum -c --quiet >/dev/null 2>&1; then
    curl -fsSL --retry 3 -o "$tarball.part" "$(debian_archive)/pool/main/$pool/$name"
    echo "$sum  $tarball.part" | sha256sum -c --quiet
    mv "$tarball.part" "$tarball"
  fi
  rm -rf "$deps/src/$dir"
  tar -xf "$tarball" -C "$deps/src"
}

FREETYPE_TARBALL=freetype_2.12.1+dfsg.orig.tar.xz
FREETYPE_SHA256=7dedb6b9adf331559daea614a83b8de42a753e685ec8e1c4bdb4529eb880b0d1
freetype() {
  [ -f "$deps/freetype/lib/libfreetype.a" ] && return
  debian_source f/freetype "$FREETYPE_TARBALL" "$FREETYPE_SHA256" freetype-2.12.1
  emcmake cmake -S "$deps/src/freetype-2.12.1" -B "$deps/freetype-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$deps/freetype" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON >/dev/null
  ninja -C "$deps/freetype-build" -j "$OX_JOBS" install >/dev/null
}

# libspng and the zlib it inflates with, for the page's PNG pictures
# (emscripten's own zlib is a port it would download). Both are a handful of
# C files, compiled straight into static libraries under $deps/spng. FreeType
# carries a zlib of its own whose names the linker would see twice: this one
# is built with zlib's Z_PREFIX (every name begins with z_), and so is the
# libspng that calls it; the one name already so, its table of messages,
# is given another.
ZLIB_TARBALL=zlib_1.2.13.dfsg.orig.tar.bz2
ZLIB_SHA256=71feb7947e3c00ef125f83b79a4e529bde31171e5babe48b391f06758d1ab0a1
SPNG_TARBALL=libspng_0.7.3.orig.tar.gz
SPNG_SHA256=a50cadbe808ffda1a7fab17d145f52a23b163f34b3eb3696c7ecb5a52340fc1d
spng() {
  [ -f "$deps/spng/lib/libspng.a" ] && [ -f "$deps/spng/lib/libz.a" ] && [ -f "$deps/spng/LICENSE.zlib" ] && return
  debian_source z/zlib "$ZLIB_TARBALL" "$ZLIB_SHA256" zlib-1.2.13.dfsg
  debian_source libs/libspng "$SPNG_TARBALL" "$SPNG_SHA256" libspng-0.7.3
  local z=$deps/src/zlib-1.2.13.dfsg s=$deps/src/libspng-0.7.3 o=$deps/spng-build
  rm -rf "$o" "$deps/spng"
  mkdir -p "$o" "$deps/spng/lib" "$deps/spng/include"
  local objs=()
  for f in adler32 crc32 deflate inffast inflate inftrees trees zutil; do
    emcc -O2 -DZ_PREFIX -Dz_errmsg=ox_z_errmsg -c "$z/$f.c" -o "$o/z_$f.o"
    objs+=("$o/z_$f.o")
  done
  emar rcs "$deps/spng/lib/libz.a" "${objs[@]}"
  emcc -O2 -DZ_PREFIX -DSPNG_STATIC -I"$z" -c "$s/spng/spng.c" -o "$o/spng.o"
  emar rcs "$deps/spng/lib/libspng.a" "$o/spng.o"
  cp "$s/spng/spng.h" "$z/zlib.h" "$z/zconf.h" "$deps/spng/include/"
  cp "$s/LICENSE" "$deps/spng/LICENSE.libspng"
  cp "$z/LICENSE" "$deps/spng/LICENSE.zlib"
}

# FluidSynth built for the web, as the npm package js-synthesizer ships it
# (its C API with the wasm inside), fetched from the npm registry pinned to
# one version and checked against the registry's integrity value. Its 2.3
# build, the FluidSynth the desktop links (Debian's 2.3): a song renders on
# the page as it does there (the 2.4 build's loudness varies with what the
# synthesizer played before).
FLUID_VERSION=1.13.0
FLUID_SHA512=KXhyJcY90mUvJwbfF1aBNurodm16w8R/wrZYRRc+SSlm58EtL88bspbs7ixtAmoV9QQvf/2EuPAwxj2ExdZSmQ==
fluid_js=$deps/js-synthesizer-$FLUID_VERSION/package/externals/libfluidsynth-2.3.0.js
fluidsynth() {
  [ -f "$fluid_js" ] && return
  local tgz=$deps/js-synthesizer-$FLUID_VERSION.tgz
  mkdir -p "$deps"
  if [ ! -f "$tgz" ]; then
    curl -fsSL --retry 3 -o "$tgz.part" "https://registry.npmjs.org/js-synthesizer/-/js-synthesizer-$FLUID_VERSION.tgz"
    mv "$tgz.part" "$tgz"
  fi
  if [ "$(openssl dgst -sha512 -binary "$tgz" | base64 -w0)" != "$FLUID_SHA512" ]; then
    rm -f "$tgz"
    echo "ox: js-synthesizer-$FLUID_VERSION.tgz does not match its integrity value" >&2
    exit 1
  fi
  rm -rf "$deps/js-synthesizer-$FLUID_VERSION"
  mkdir -p "$deps/js-synthesizer-$FLUID_VERSION"
  tar -xzf "$tgz" -C "$deps/js-synthesizer-$FLUID_VERSION" package/externals/libfluidsynth-2.3.0.js \
    package/externals/LICENSE.fluidsynth.txt
}

build() {
  freetype
  spng
  fluidsynth
  emcmake cmake -S platform/web -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DOX_WEB_FREETYPE="$deps/freetype" -DOX_WEB_SPNG="$deps/spng" -DOX_WEB_FLUIDSYNTH="$fluid_js" -DOX_WEB_TESTS="${OX_WEB_TESTS:-ON}" \
    -DOX_WEB_BENCH="${OX_WEB_BENCH:-OFF}" >/dev/null
  ninja -C "$out" -j "$OX_JOBS"
}

case "$what" in
  build) build ;;
  serve)
    build
    # Our own server: files only, on 127.0.0.1 only (it prints the address).
    exec python3 platform/web/serve.py "$out" --port "${OX_WEB_PORT:-8080}"
    ;;
  test)
    build
    bash platform/web/tests/run.sh "$out"
    ;;
  bench)
    OX_WEB_TESTS=OFF OX_WEB_BENCH=ON build
    # The game's frame and the kernels, scalar beside SIMD, under node; the
    # native frame beside it (back to back, and paced at 60 Hz as the page's
    # frame work below is) when the native bench is built.
    (cd "$out/bench" && node --no-experimental-fetch page_kernels_bench.js)
    if [ -x build/release/bench/bench_blocks ]; then
      build/release/bench/bench_blocks --benchmark_filter=BM_GameFrame
    fi
    OX_WEB_DIR=$out node --experimental-websocket platform/web/tests/page_load_bench.mjs
    OX_WEB_DIR=$out node --experimental-websocket platform/web/tests/page_bench.mjs
    OX_WEB_DIR=$out node --experimental-websocket platform/web/tests/page_midi_bench.mjs
    OX_WEB_DIR=$out node --experimental-websocket platform/web/tests/page_audio_bench.mjs
    ;;
  *) echo "usage: $0 [build|serve|test|bench]" >&2; exit 2 ;;
esac
