#!/usr/bin/env bash
# Times bpxconv as whole commands, warm cache:
#   - one 8192 x 8192 BPX: bpxconv, beside cp of a file of the output's size
#     and beside a Pillow script doing the same conversion;
#   - one 16384 x 16384 BPX: bpxconv beside cp of a file of the output's size;
#   - peak resident memory for 8192 x 8192 and 16384 x 16384
#     (and 65535 x 65535 with --huge: about 8 GB of disk);
#   - start-up: bpxconv --version beside cp --version and /bin/true;
#   - 1,000 BPX files of 64 x 64: one run, beside one process per file;
#   - both ways on an 8192 x 8192 picture with structure (tiles, gradients,
#     flat areas, as game art has): BPX -> PNG beside Pillow, with the sizes of
#     both PNG files; PNG -> BPX and BMP -> BPX beside Pillow;
#   - peak resident memory of every direction at 8192 x 8192 and 16384 x 16384.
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

echo "## One 16384 x 16384 image"
make_bpx 16384 16384 big16k.bpx
head -c $((1078 + 16384 * 16384)) /dev/zero > same-size16k.bin
hyperfine --warmup 2 --runs 6 -N --export-markdown one16k.md \
    "$bpxconv -o big16k.bmp big16k.bpx" \
    "cp same-size16k.bin copy16k.bin"
rm -f big16k.bpx big16k.bmp same-size16k.bin copy16k.bin

# A picture with structure, written row by row: 64 x 64 tiles, most of them
# gradients over 32 colours from a base colour, every third one flat.
make_tiles() { # width height file
    "$python" - "$@" <<'EOF'
import struct, sys
w, h, name = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
def row(y):
    ty, fy = y // 64, (y % 64) // 16
    out = bytearray(w)
    for x in range(w):
        tx = x // 64
        base = ((tx * 5 + ty * 3) % 8) * 32
        out[x] = base if (tx + ty) % 3 == 0 else base + ((x % 64) // 4 + fy * 4) % 32
    return bytes(out)
rows = {}
with open(name, 'wb') as f:
    f.write(struct.pack('<HH', w, h))
    for y in range(h):
        key = (y % 64 // 16, y // 64 % 24)  # all a row depends on
        if key not in rows:
            rows[key] = row(y)
        f.write(rows[key])
EOF
}

cat > pillow_to_png.py <<'EOF'
# BPX in, indexed PNG in the palette out, with Pillow.
import struct, sys
from PIL import Image
data = open(sys.argv[1], 'rb').read()
width, height = struct.unpack_from('<HH', data)
image = Image.frombytes('P', (width, height), data[4:])
image.putpalette(open('Pal/003W.PAL', 'rb').read(768))
image.save(sys.argv[2], 'PNG')
EOF
cat > pillow_to_bpx.py <<'EOF'
# An indexed BMP or PNG in, BPX out (its indices as they are), with Pillow.
import struct, sys
from PIL import Image
image = Image.open(sys.argv[1])
with open(sys.argv[2], 'wb') as f:
    f.write(struct.pack('<HH', *image.size))
    f.write(image.tobytes())
EOF

make_tiles 8192 8192 tiles.bpx
"$bpxconv" -t png -o tiles.png tiles.bpx
"$bpxconv" -t bmp -o tiles.bmp tiles.bpx

echo "## Both ways, 8192 x 8192 with structure"
hyperfine --warmup 1 --runs 5 -N --export-markdown both.md \
    "$bpxconv -t png -o ours.png tiles.bpx" \
    "$python pillow_to_png.py tiles.bpx pillow.png" \
    "$bpxconv -o back-png.bpx tiles.png" \
    "$python pillow_to_bpx.py tiles.png pillow-png.bpx" \
    "$bpxconv -o back-bmp.bpx tiles.bmp" \
    "$python pillow_to_bpx.py tiles.bmp pillow-bmp.bpx"
# Both ways must give back the picture, whoever reads it.
cmp tiles.bpx back-png.bpx && cmp tiles.bpx back-bmp.bpx
cmp tiles.bpx pillow-png.bpx && cmp tiles.bpx pillow-bmp.bpx
{
    echo "| PNG of 8192 x 8192 with structure | Bytes |"
    echo "|:---|---:|"
    echo "| bpxconv | $(stat -c %s ours.png) |"
    echo "| Pillow | $(stat -c %s pillow.png) |"
    echo "| (the BPX image) | $(stat -c %s tiles.bpx) |"
} > sizes.md

echo "## Start-up"
hyperfine --warmup 20 --runs 300 -N --export-markdown startup.md \
    "$bpxconv --version" "cp --version" "/bin/true"

echo "## 1,000 images of 64 x 64"
hyperfine --warmup 1 --runs 5 --export-markdown many.md \
    "$bpxconv -o out-one small/*.bpx" \
    "for f in small/*.bpx; do $bpxconv -o out-loop \"\$f\"; done"

kb() { # command...: its peak resident memory
    /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1
}
rss_row() { # side
    make_tiles "$1" "$1" rss.bpx
    local to_bmp to_png from_png from_bmp
    to_bmp=$(kb "$bpxconv" -o rss.bmp rss.bpx)
    to_png=$(kb "$bpxconv" -t png -o rss.png rss.bpx)
    from_png=$(kb "$bpxconv" -o rss-png.bpx rss.png)
    from_bmp=$(kb "$bpxconv" -o rss-bmp.bpx rss.bmp)
    echo "| $1 x $1 | $to_bmp KB | $to_png KB | $from_png KB | $from_bmp KB |"
    rm -f rss.bpx rss.bmp rss.png rss-png.bpx rss-bmp.bpx
}
{
    echo "| Image | BPX -> BMP | BPX -> PNG | PNG -> BPX | BMP -> BPX |"
    echo "|:---|---:|---:|---:|---:|"
    rss_row 8192
    rss_row 16384
    if [ "${1:-}" = "--huge" ]; then
        # A sparse file reads as zeros: the header says 65535 x 65535.
        printf '\xff\xff\xff\xff' > huge.bpx && truncate -s $((4 + 65535 * 65535)) huge.bpx
        echo "| 65535 x 65535 | $(kb "$bpxconv" -o huge.bmp huge.bpx) KB | | | |"
        rm -f huge.bpx huge.bmp
    fi
} > rss.md

echo
echo "## Results"
cat one.md
echo
cat one16k.md
echo
cat startup.md
echo
cat many.md
echo
cat both.md
echo
cat sizes.md
echo
echo "Peak resident memory"
cat rss.md
