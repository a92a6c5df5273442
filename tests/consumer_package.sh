# Installs the engine into a temporary prefix, builds a game against it with
# find_package(ox), and runs that game headless: it must end with status 0.
set -eu
BUILD=$1
SRC=$(cd "$(dirname "$0")" && pwd)/consumer
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --install "$BUILD" --prefix "$tmp/prefix" >/dev/null
cmake -S "$SRC" -B "$tmp/build" -G Ninja -DCMAKE_PREFIX_PATH="$tmp/prefix" >/dev/null
cmake --build "$tmp/build" >/dev/null
OX_PLATFORM=headless timeout 30 "$tmp/build/consumer_game"
echo PASS
