#!/usr/bin/env bash
# The soak scene for a given game time under the leak checker: the sanitizer
# build's soak suite with leak checking on, and the resident size that
# suite samples every 10 s of game time must stay flat after the warm-up.
#   bash tests/soak.sh [BUILD_DIR] [SECONDS]    (default build/asan, 60)
# The build must be a sanitizer build (OX_SANITIZE=ON) holding tests/test_soak.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/asan}
seconds=${2:-60}
[ -x "$dir/tests/test_soak" ] || { echo "soak: no $dir/tests/test_soak" >&2; exit 1; }
# (The suite turns the sanitizer's quarantine off itself, so that freed
# memory is not read as growth.)
export ASAN_OPTIONS="detect_leaks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=1"
export OX_PLATFORM=headless SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy OX_SOAK_SECONDS=$seconds
start=$(date +%s)
(cd "$dir/tests" && ./test_soak)
echo "soak: ${seconds} s of game time in $(( $(date +%s) - start )) s of wall time, no leak"
