#!/usr/bin/env bash
# The web build's tests: the engine's suites under node, then the real game
# in headless Chromium compared with the native headless build's frame.
#   platform/web/tests/run.sh BUILD_WEB_DIR
set -euo pipefail
cd "$(dirname "$0")/../../.."
web=$(realpath "$1")
export NODE_PATH=/usr/share/nodejs
jobs=${OX_JOBS:-$(nproc)}
ctest --test-dir "$web/tests" -j "$jobs" --timeout 300 --output-on-failure --no-tests=error

# The native reference: the same game, clock and keys on the headless backend.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build/release -j "$jobs" blocks_reference >/dev/null
ref=$(mktemp -t ox-web-reference-XXXXXX)
text=$(mktemp -t ox-web-text-XXXXXX)
trap 'rm -f "$ref" "$text"' EXIT
./build/release/tools/blocks_reference "$PWD/assets" 40 "$ref" "$text"
# One page file at a time: each drives a Chromium of its own, and the
# sound tests listen in real time.
OX_WEB_DIR=$web OX_REFERENCE=$ref OX_TEXT_REFERENCE=$text node --experimental-websocket --test --test-concurrency=1 platform/web/tests/page*_test.mjs

# A game made by ox-new, built against the installed web package, in Chromium.
ninja -C build/release ox-new >/dev/null
bash platform/web/tests/template_page.sh "$web" build/release
