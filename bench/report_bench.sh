#!/usr/bin/env bash
# Times bpxconv's reports as whole commands, warm cache:
#   - --info on 1,000 files (BPX images of 64 x 64, 8-bit BMP and indexed PNG
#     pictures), as lines and as JSON;
#   - --rank-palettes with a folder of 100 palettes for one 1024 x 1024 and
#     one 16384 x 16384 BPX picture of structured art (tiles, gradients).
# The palette ranking's accuracy: build/bin/palette_rank_bench --accuracy
# [FOLDER], FOLDER made by bench/make_rank_set.py.
#
# Needs: apt-get install hyperfine python3-pil   (and a built build/bin/bpxconv)
# Usage: bench/report_bench.sh     (work files go to $TMPDIR or /tmp)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bpxconv="$top/build/bin/bpxconv"
python=/usr/bin/python3 # Debian's, which python3-pil serves

command -v hyperfine >/dev/null || { echo "Install with: apt-get install hyperfine" >&2; exit 1; }
[ -x "$bpxconv" ] || { echo "Build first: cmake --build build" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/report-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

"$python" - <<'PY'
import os, random, struct
random.seed(1)
os.makedirs("info", exist_ok=True)
os.makedirs("Pal", exist_ok=True)
# 100 palettes of ramps, each of its own hues
for p in range(100):
    colours = bytearray()
    for ramp in range(16):
        hue = [random.random() for _ in range(3)]
        for shade in range(16):
            colours += bytes(int(255 * h * (shade + 1) / 16) for h in hue)
    open("Pal/%03d.pal" % p, "wb").write(colours)
# Structured art, written row by row
def art(side, name):
    with open(name, "wb") as f:
        f.write(struct.pack("<HH", side, side))
        for y in range(side):
            row = bytes(((x // 64 * 7 + y // 64 * 13) % 8) * 32 + ((x % 64 + y % 64) // 4) % 32
                        for x in range(min(side, 1024)))
            f.write((row * (side // len(row)))[:side])
art(1024, "art1024.bpx")
art(16384, "art16384.bpx")
# 1,000 files for --info
pixels = bytes((x * 7) & 255 for x in range(64 * 64))
for i in range(800):
    open("info/%04d.bpx" % i, "wb").write(struct.pack("<HH", 64, 64) + pixels)
PY
"$bpxconv" -t png -o info/ info/00[0-9][0-9].bpx 2>/dev/null # 100 indexed PNG (black)
"$bpxconv" -t bmp -o info/ info/01[0-9][0-9].bpx 2>/dev/null # 100 8-bit BMP (black)
echo "files for --info: $(ls info | wc -l)"

files=$(echo info/*)
hyperfine --warmup 3 -N \
    -n "info, 1,000 files" "$bpxconv --info $files" \
    -n "info as JSON, 1,000 files" "$bpxconv --json --info $files"
hyperfine --warmup 2 -N \
    -n "ranking 100 palettes, 1024 x 1024" "$bpxconv --rank-palettes Pal art1024.bpx" \
    -n "ranking 100 palettes, 16384 x 16384" "$bpxconv --rank-palettes Pal art16384.bpx"
