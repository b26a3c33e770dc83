#!/usr/bin/env bash
# Times bpxconv's sheets as whole commands, warm cache, side by side in one
# run: 1,000 BPX images of 64 x 64 packed into one sheet (--pack-sheet) and
# split back (--split-sheet), beside the same 1,000 images converted to
# indexed PNG files (-t png), every one on all cores. The split must give
# back the images byte for byte.
#
# Needs: apt-get install hyperfine python3   (and a built build/bin/bpxconv)
# Usage: bench/sheet_bench.sh     (work files go to $TMPDIR or /tmp)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bpxconv="$top/build/bin/bpxconv"
python=/usr/bin/python3

command -v hyperfine >/dev/null || { echo "Install with: apt-get install hyperfine" >&2; exit 1; }
[ -x "$bpxconv" ] || { echo "Build first: cmake --build build" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/sheet-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# A palette, and 1,000 images of 64 x 64, each its own pattern: sprites of
# ramps over a flat background, as a unit's frames or a set of icons are.
"$python" - <<'PY'
import os, struct
os.makedirs("small", exist_ok=True)
os.makedirs("Pal", exist_ok=True)
open("Pal/003W.PAL", "wb").write(bytes((i * 37) & 255 for i in range(768)))
for i in range(1000):
    pixels = bytearray()
    for y in range(64):
        for x in range(64):
            inside = (x - 32) ** 2 + (y - 32) ** 2 < (12 + i % 20) ** 2
            pixels.append(((x + y + i) // 4 % 32 + (i % 7) * 32) if inside else 0)
    with open("small/s%04d.bpx" % i, "wb") as f:
        f.write(struct.pack("<HH", 64, 64) + bytes(pixels))
PY

# The sheet to split, made once before the timing.
"$bpxconv" --pack-sheet sheet.png small

echo "## 1,000 images of 64 x 64: a sheet both ways beside -t png"
hyperfine --warmup 2 --runs 10 --export-markdown sheet.md \
    --prepare "rm -rf out-png out-split" \
    "$bpxconv -t png -r small -o out-png" \
    "$bpxconv --pack-sheet packed.png small" \
    "$bpxconv --split-sheet sheet.json -o out-split"

"$bpxconv" --split-sheet sheet.json -o out-split
diff -r small out-split
"$bpxconv" -t png -r small -o out-png
{
    echo "| 1,000 images of 64 x 64 | Bytes |"
    echo "|:---|---:|"
    echo "| the BPX images | $(du -cb small/*.bpx | tail -1 | cut -f1) |"
    echo "| -t png: 1,000 PNG files | $(du -cb out-png/*.png | tail -1 | cut -f1) |"
    echo "| --pack-sheet: the sheet | $(stat -c %s sheet.png) |"
    echo "| --pack-sheet: its manifest | $(stat -c %s sheet.json) |"
} > sizes.md

echo
echo "## Results"
cat sheet.md
echo
cat sizes.md
