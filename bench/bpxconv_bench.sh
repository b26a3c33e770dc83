#!/usr/bin/env bash
# Times bpxconv as whole commands, warm cache:
#   - one 8192 x 8192 BPX: bpxconv, beside cp of a file of the output's size
#     and beside a Pillow script doing the same conversion;
#   - peak resident memory for 8192 x 8192 and 16384 x 16384
#     (and 65535 x 65535 with --huge: about 8 GB of disk);
#   - 1,000 BPX files of 64 x 64: one run, beside one process per file.
#
# Needs: apt-get install hyperfine python3-pil   (and a built build/bin/bpxconv)
# Usage: bench/bpxconv_bench.sh [--huge]     (work files go to $TMPDIR or /tmp)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bpxconv="$top/build/bin/bpxconv"
python=/usr/bin/python3 # Debian's, which python3-pil serves

missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
"$python" -c 'import PIL' 2>/dev/null || missing+=(python3-pil)
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
    echo "Missing: ${missing[*]}. Install with: apt-get install ${missing[*]}" >&2
    exit 1
fi
[ -x "$bpxconv" ] || { echo "Build first: ./test (or cmake --build build)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/bpxconv-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# BPX files of a pattern, written row by row so memory stays small.
make_bpx() { # width height file...
    "$python" - "$@" <<'EOF'
import struct, sys
w, h = int(sys.argv[1]), int(sys.argv[2])
for name in sys.argv[3:]:
    with open(name, 'wb') as f:
        f.write(struct.pack('<HH', w, h))
        for y in range(h):
            row = bytes((x * 7 + y * 13) & 255 for x in range(256))
            f.write((row * (w // 256 + 1))[:w])
EOF
}

mkdir -p Pal small out-one out-loop
"$python" -c "import sys; sys.stdout.buffer.write(bytes((i * 37) & 255 for i in range(768)))" > Pal/003W.PAL
make_bpx 8192 8192 big.bpx
head -c $((1078 + 8192 * 8192)) /dev/zero > same-size.bin
make_bpx 64 64 $(seq -f small/s%g.bpx 1000)

cat > pillow_convert.py <<'EOF'
# The same conversion with Pillow: BPX in, 8-bit BMP in the palette out.
import struct, sys
from PIL import Image
data = open(sys.argv[1], 'rb').read()
width, height = struct.unpack_from('<HH', data)
image = Image.frombytes('P', (width, height), data[4:])
triples = open('Pal/003W.PAL', 'rb').read(768)
image.putpalette(triples)
image.save(sys.argv[2], 'BMP')
EOF

echo "## One 8192 x 8192 image"
hyperfine --warmup 3 --runs 10 -N --export-markdown one.md \
    "$bpxconv -o big.bmp big.bpx" \
    "cp same-size.bin copy.bin" \
    "$python pillow_convert.py big.bpx pillow.bmp"

echo "## 1,000 images of 64 x 64"
hyperfine --warmup 1 --runs 5 --export-markdown many.md \
    "$bpxconv -o out-one small/*.bpx" \
    "for f in small/*.bpx; do $bpxconv -o out-loop \"\$f\"; done"

peak_rss() { # width height
    make_bpx "$1" "$2" rss.bpx
    /usr/bin/time -f %M "$bpxconv" -o rss.bmp rss.bpx 2>&1 >/dev/null | tail -1
    rm -f rss.bpx rss.bmp
}
{
    echo "| Image | Peak resident memory |"
    echo "|:---|---:|"
    echo "| 8192 x 8192 | $(peak_rss 8192 8192) KB |"
    echo "| 16384 x 16384 | $(peak_rss 16384 16384) KB |"
    if [ "${1:-}" = "--huge" ]; then
        # A sparse file reads as zeros: the header says 65535 x 65535.
        printf '\xff\xff\xff\xff' > huge.bpx && truncate -s $((4 + 65535 * 65535)) huge.bpx
        echo "| 65535 x 65535 | $(/usr/bin/time -f %M "$bpxconv" -o huge.bmp huge.bpx 2>&1 | tail -1) KB |"
        rm -f huge.bpx huge.bmp
    fi
} > rss.md

echo
echo "## Results"
cat one.md
echo
cat many.md
echo
cat rss.md
