# Installs the engine into a temporary prefix and checks what an installed
# copy offers: a game built against it with find_package(ox) and with
# pkg-config (both run headless and must end with status 0), a version check
# that refuses a newer major version, and the game itself started from bin/
# finding its pictures, with its desktop entry and icon.
set -eu
BUILD=$1
SRC=$(cd "$(dirname "$0")" && pwd)/consumer
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/prefix"
cmake --install "$BUILD" --prefix "$prefix" >/dev/null

cmake -S "$SRC" -B "$tmp/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$tmp/build" >/dev/null
OX_PLATFORM=headless timeout 30 "$tmp/build/consumer_game"
echo "find_package: PASS"

pcdir=$(dirname "$(find "$prefix" -name ox.pc | head -n1)")
flags=$(PKG_CONFIG_PATH="$pcdir" pkg-config --cflags --libs ox)
c++ -std=c++20 "$SRC/game.cpp" -o "$tmp/game_pc" $flags
OX_PLATFORM=headless timeout 30 "$tmp/game_pc"
echo "pkg-config: PASS"

mkdir -p "$tmp/newer"
cat > "$tmp/newer/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(newer NONE)
find_package(ox 99 REQUIRED)
CMAKE
if cmake -S "$tmp/newer" -B "$tmp/newer/build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null 2>&1; then
  echo "find_package(ox 99) accepted version $(grep -o 'PACKAGE_VERSION "[^"]*"' "$prefix"/lib*/cmake/ox/oxConfigVersion.cmake)" >&2
  exit 1
fi
echo "version check: PASS"

# The game from bin/: it runs (until stopped) without an error box about its pictures.
set +e
OX_PLATFORM=headless timeout 3 "$prefix/bin/blocks" 2>"$tmp/blocks.err"
status=$?
set -e
if [ "$status" -ne 124 ] || [ -s "$tmp/blocks.err" ]; then
  echo "bin/blocks ended with $status:" >&2
  cat "$tmp/blocks.err" >&2
  exit 1
fi
test -f "$prefix/share/applications/ox-blocks.desktop"
test -f "$prefix/share/icons/hicolor/scalable/apps/ox-blocks.svg"
echo "installed game: PASS"
