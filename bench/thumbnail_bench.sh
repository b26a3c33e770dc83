#!/usr/bin/env bash
# Times ostrevan-thumbnailer as the thumbnail service runs it (whole process,
# warm cache, -s 256) on BPX pictures of 8192 x 8192 and 65535 x 65535 (a
# sparse file), beside gdk-pixbuf-thumbnailer on PNG pictures of the same
# sizes: the time a user waits for the thumbnail of another picture.
#
# Needs: apt-get install libgdk-pixbuf2.0-bin hyperfine python3-pil (and a built
#        build/bin/ostrevan-thumbnailer)
# Usage: bench/thumbnail_bench.sh [RUNS]   (default 10; work files in $TMPDIR or /tmp)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
thumbnailer="$top/build/bin/ostrevan-thumbnailer"
python=/usr/bin/python3 # Debian's, which python3-pil serves
runs=${1:-10}

command -v hyperfine >/dev/null || { echo "Missing hyperfine: apt-get install hyperfine" >&2; exit 1; }
command -v gdk-pixbuf-thumbnailer >/dev/null ||
    { echo "Missing gdk-pixbuf-thumbnailer: apt-get install libgdk-pixbuf2.0-bin" >&2; exit 1; }
[ -x "$thumbnailer" ] || { echo "Build first: cmake --build build --target ostrevan-thumbnailer" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/thumbnail-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# The same picture twice: a BPX file and an 8-bit greyscale PNG, both written
# row by row (a pattern over the first 8192 rows, zeros below, the BPX file
# sparse there), so that even 65535 x 65535 takes little memory.
"$python" - <<'PY'
import struct, zlib

def rows(w, h):
    for y in range(h):
        if y < 8192:
            row = bytes((x * 7 + y * 13) & 255 for x in range(256))
            yield (row * (w // 256 + 1))[:w]
        else:
            yield None

def chunk(f, kind, data):
    f.write(struct.pack('>I', len(data)) + kind + data)
    f.write(struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff))

for side in (8192, 65535):
    zero = bytes(side)
    with open(f'{side}.bpx', 'wb') as bpx, open(f'{side}.png', 'wb') as png:
        bpx.write(struct.pack('<HH', side, side))
        png.write(b'\x89PNG\r\n\x1a\n')
        chunk(png, b'IHDR', struct.pack('>IIBBBBB', side, side, 8, 0, 0, 0, 0))
        z = zlib.compressobj(6)
        for row in rows(side, side):
            if row is None:
                bpx.seek(side, 1)
                row = zero
            else:
                bpx.write(row)
            data = z.compress(b'\0' + row)
            if data:
                chunk(png, b'IDAT', data)
        chunk(png, b'IDAT', z.flush())
        chunk(png, b'IEND', b'')
        bpx.truncate(4 + side * side)
PY

echo "-s 256, warm cache; sizes: $(du -h --apparent-size 8192.bpx 65535.bpx 8192.png 65535.png | tr '\t\n' ' ')"
for side in 8192 65535; do
    hyperfine -N --warmup 2 --runs "$runs" \
        -n "ostrevan-thumbnailer $side x $side BPX" "$thumbnailer -s 256 $side.bpx bpx.png"
    if [ "$side" = 8192 ]; then
        hyperfine -N -i --warmup 1 --runs "$runs" \
            -n "gdk-pixbuf-thumbnailer $side x $side PNG" "gdk-pixbuf-thumbnailer -s 256 $side.png png.png"
    else
        # gdk-pixbuf decodes the whole picture first: about 13 GB and minutes
        # here, so once only, and not at all without the memory for it.
        if [ "$(awk '/MemAvailable/ {print $2}' /proc/meminfo)" -gt 16000000 ]; then
            echo "gdk-pixbuf-thumbnailer $side x $side PNG, one run:"
            /usr/bin/time -f "  %e s wall, %M KB peak, exit %x" timeout 900 \
                gdk-pixbuf-thumbnailer -s 256 "$side.png" png.png || true
        else
            echo "gdk-pixbuf-thumbnailer $side x $side PNG: skipped, needs 16 GB of free memory"
        fi
    fi
    for out in bpx.png png.png; do
        printf '%s: %s\n' "$out" "$("$python" -c 'import sys; from PIL import Image; print(Image.open(sys.argv[1]).size)' "$out" 2>/dev/null || echo none)"
        rm -f "$out"
    done
done
