#!/bin/sh
# The sha256 of the headless outputs of the built-in image and the showcase:
# screenshots, sound, events, the final text screen and one recording of each
# lossless format (a Matroska file past its header). Compare the table of two builds to see that a change left
# every output as it was:
#
#     tools/output-hashes.sh build/dev > before.txt
#     ... change, rebuild ...
#     tools/output-hashes.sh build/dev | diff before.txt -
set -eu
build=${1:?usage: tools/output-hashes.sh BUILD_DIR}
introplay=$build/introplay
showcase=$build/examples/showcase.img
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

run() {  # NAME IMAGE... -- the options of one headless run
    name=$1; shift
    "$introplay" "$@" --headless \
        --screenshot 1:"$out/$name-1.png" --screenshot 7.5:"$out/$name-7.png" \
        --screenshot 30:"$out/$name-30.png" \
        --wav "$out/$name.wav" --events "$out/$name.events" >/dev/null
}
run builtin --key-at 40
"$introplay" --headless --key-at 40 --text-screen "$out/builtin.text" >/dev/null
run showcase "$showcase" --until 60
"$introplay" "$showcase" --headless --key-at 20 --text-screen "$out/showcase.text" >/dev/null
"$introplay" --headless --key-at 6 --record "$out/builtin.mkv" --record-size 640x480 >/dev/null
"$introplay" --headless --key-at 6 --record "$out/builtin.gif" >/dev/null
"$introplay" "$showcase" --headless --until 6 --record "$out/showcase.png" >/dev/null
"$introplay" "$showcase" --headless --until 6 --record "$out/showcase.mkv" --record-size 640x480 >/dev/null
# A Matroska file's first kilobyte holds its random UIDs and the time it was
# made (and their CRCs): the table hashes the rest, every frame and sample.
for mkv in "$out"/*.mkv; do
    tail -c +1025 "$mkv" > "$mkv.after-header" && rm "$mkv"
done
(cd "$out" && sha256sum -- * | sort -k2)
