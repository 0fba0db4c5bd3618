#!/usr/bin/env bash
# Records the reference trace (tests/reference/) anew: the built-in intro and
# the showcase, each played with a key, their events, a hash of every
# picture, the sound second by second, screenshots at chosen moments and the
# text screen they end on. Run it when a change of what the player shows or
# sounds is meant; then look at what changed (git diff tests/reference, the
# PNGs) and say why in the commit.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/test"  # the normal build of ./test
"$root/tools/ensure-deps.sh" --tests
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINTRO_WERROR=ON >/dev/null
cmake --build "$build" --target intro_tests -j"$(nproc)"
INTRO_UPDATE_REFERENCE=1 "$build/intro_tests" --gtest_filter='ReferenceTrace.*' >/dev/null
echo "reference trace recorded; what changed:" >&2
git -C "$root" status --short -- tests/reference >&2
