#!/usr/bin/env bash
# The Windows build, cross-compiled here and run under Wine; called by
# ./setup.sh windows / windows-test:
#   platform/windows/windows.sh build   installs MinGW-w64 and Wine, builds SDL2 and
#                                       FreeType from Debian's source, then the engine,
#                                       the game, the examples and oxpack.exe into
#                                       build/windows/, and the game's zip
#   platform/windows/windows.sh test    builds with the suites, then runs them and the
#                                       game's real-window test under Wine in Xvfb
#   platform/windows/windows.sh bench   builds with the effect benches (Google
#                                       Benchmark cross-built from Debian's source
#                                       too) into build/windows/bench/
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
out=$root/build/windows deps=$root/build/windows-deps
jobs=${OX_WINDOWS_JOBS:-${OX_JOBS:-$(nproc)}}

mapfile -t PACKAGES < <(grep -v '^#' platform/windows/packages)
# What is not installed yet, installed in one go.
mapfile -t missing < <(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${PACKAGES[@]}" 2>&1 |
  awk '$1 != "ii" {print $NF}')
if [ ${#missing[@]} -gt 0 ]; then
  [ "$(id -u)" -eq 0 ] && as_root=() || as_root=(sudo)
  "${as_root[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The Debian archive the system's own package lists name (apt's own
# answer, whatever form its sources take).
archive() {
  local uri
  uri=$(apt-get indextargets --format '$(REPO_URI)' 'Created-By: Packages' 2>/dev/null | grep -v -- -security | head -1)
  if [ -z "$uri" ]; then
    echo "ox: apt names no Debian archive for the Windows build's sources (run apt-get update)" >&2
    exit 1
  fi
  echo "${uri%/}"
}

# fetch POOL_PATH TARBALL SHA256: the source Debian 12 ships, checked against
# the sum its source package records, kept in the build folder.
fetch() {
  local tarball=$deps/src/$2
  mkdir -p "$deps/src"
  if ! [ -f "$tarball" ] || ! echo "$3  $tarball" | sha256sum -c --quiet >/dev/null 2>&1; then
    curl -fsSL --retry 3 -o "$tarball.part" "$(archive)/pool/main/$1/$2"
    echo "$3  $tarball.part" | sha256sum -c --quiet
    mv "$tarball.part" "$tarball"
  fi
}

toolchain=$root/cmake/windows-mingw.cmake
prefix=$deps/prefix

# dep NAME DIR POOL TARBALL SHA256 [cmake args...]: one library, fetched,
# unpacked into DIR and built static into the prefix, unless it is there.
dep() {
  local name=$1 dir=$2 pool=$3 tarball=$4 sum=$5
  shift 5
  [ -f "$prefix/lib/lib$name.a" ] && return
  fetch "$pool" "$tarball" "$sum"
  rm -rf "${deps:?}/src/$dir"
  tar -xf "$deps/src/$tarball" -C "$deps/src"
  cmake -S "$deps/src/$dir" -B "$deps/$name-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >/dev/null
  ninja -C "$deps/$name-build" -j "$jobs" install >/dev/null
}

deps_build() {
  dep SDL2 SDL2-2.26.5 libs/libsdl2 libsdl2_2.26.5+dfsg.orig.tar.gz \
    b3f2c822151804125d08db94c65852f711c2e5df2145a59da120748dc32eb9c3 \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
  dep freetype freetype-2.12.1 f/freetype freetype_2.12.1+dfsg.orig.tar.xz \
    7dedb6b9adf331559daea614a83b8de42a753e685ec8e1c4bdb4529eb880b0d1 \
    -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

# libspng and the zlib it inflates with, for PNG pictures: a handful of C
# files each, compiled straight into static libraries in the prefix. FreeType
# carries a zlib of its own whose names the linker would see twice: this one
# is built with zlib's Z_PREFIX (every name begins with z_), and so is the
# libspng that calls it; the one name already so, its table of messages,
# is given another (as the web build does).
spng_build() {
  [ -f "$prefix/lib/libspng.a" ] && [ -f "$prefix/lib/libz.a" ] && [ -f "$prefix/LICENSE.zlib" ] && return
  fetch z/zlib zlib_1.2.13.dfsg.orig.tar.bz2 71feb7947e3c00ef125f83b79a4e529bde31171e5babe48b391f06758d1ab0a1
  fetch libs/libspng libspng_0.7.3.orig.tar.gz a50cadbe808ffda1a7fab17d145f52a23b163f34b3eb3696c7ecb5a52340fc1d
  rm -rf "$deps/src/zlib-1.2.13.dfsg" "$deps/src/libspng-0.7.3"
  tar -xf "$deps/src/zlib_1.2.13.dfsg.orig.tar.bz2" -C "$deps/src"
  tar -xf "$deps/src/libspng_0.7.3.orig.tar.gz" -C "$deps/src"
  local z=$deps/src/zlib-1.2.13.dfsg s=$deps/src/libspng-0.7.3 o=$deps/spng-build
  local cc=x86_64-w64-mingw32-gcc-posix ar=x86_64-w64-mingw32-ar
  rm -rf "$o" && mkdir -p "$o" "$prefix/lib" "$prefix/include"
  local objs=()
  for f in adler32 compress crc32 deflate inffast inflate inftrees trees zutil; do
    "$cc" -O2 -DZ_PREFIX -Dz_errmsg=ox_z_errmsg -c "$z/$f.c" -o "$o/z_$f.o"
    objs+=("$o/z_$f.o")
  done
  "$ar" rcs "$prefix/lib/libz.a" "${objs[@]}"
  "$cc" -O2 -DZ_PREFIX -DSPNG_STATIC -I"$z" -c "$s/spng/spng.c" -o "$o/spng.o"
  "$ar" rcs "$prefix/lib/libspng.a" "$o/spng.o"
  cp "$s/spng/spng.h" "$z/zlib.h" "$z/zconf.h" "$prefix/include/"
  cp "$s/LICENSE" "$prefix/LICENSE.libspng"
  cp "$z/LICENSE" "$prefix/LICENSE.zlib"
}

# Google Benchmark, for the benches only (the plain build and the suites do
# not wait for it): Debian 12's source, built static as the libraries above;
# its own tests and the warnings-as-errors of its build left out. Its build
# cannot run its feature probes when cross-compiling; MinGW's C++ library has
# the two it would use (std::regex, a steady clock), so they are said here.
benchmark_build() {
  dep benchmark benchmark-1.7.1 b/benchmark benchmark_1.7.1.orig.tar.gz \
    6430e4092653380d9dc4ccb45a1e2dc9259d581f4866dc0759713126056bc1d7 \
    -DBUILD_SHARED_LIBS=OFF -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
    -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_LTO=OFF -DBENCHMARK_ENABLE_INSTALL=ON \
    -DHAVE_STD_REGEX=1 -DHAVE_STEADY_CLOCK=1
}

# The build with the effect benches (OX_WINDOWS_BENCH) in $out/bench.
bench() {
  benchmark_build
  OX_WINDOWS_BENCH=ON build
  echo "ox: the benches are in $out/bench (bench/wine_table.py runs them beside the Linux build's)"
}

build() {
  deps_build
  spng_build
  # Optimised as the native build (-O2), without debug information: each
  # static program would carry about 25 MB of it, some 2 GB over the suites.
  cmake -S platform/windows -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DOX_WINDOWS_DEPS="$prefix" \
    -DOX_WINDOWS_TESTS="${OX_WINDOWS_TESTS:-OFF}" -DOX_WINDOWS_BENCH="${OX_WINDOWS_BENCH:-OFF}" >/dev/null
  ninja -C "$out" -j "$jobs"
  ninja -C "$out" blocks_zip >/dev/null
  echo "ox: the game's folder is zipped in $out/ox-blocks-windows.zip"
}

case "${1:-build}" in
  build) build ;;
  test)
    OX_WINDOWS_TESTS=ON build
    bash platform/windows/tests/run.sh "$out"
    ;;
  bench) bench ;;
  *) echo "usage: $0 [build|test|bench]" >&2; exit 2 ;;
esac
