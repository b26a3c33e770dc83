#!/usr/bin/python3
"""Pictures for the palette ranking benchmark, from pictures Debian installs.

    make_rank_set.py OUT_FOLDER [COUNT]

Takes up to COUNT (default 40) PNG or JPEG pictures from the icon themes and
wallpapers installed (adwaita-icon-theme, desktop-base, ...), at most 256
pixels a side, reduces each to 256 colours with Pillow and writes NAME.bpx
(its indices) and NAME.pal (its 768-byte red-green-blue palette) into
OUT_FOLDER. For the benchmark only: no test depends on these files.
"""
import os
import struct
import sys

from PIL import Image

ROOTS = ["/usr/share/wallpapers", "/usr/share/backgrounds", "/usr/share/desktop-base",
         "/usr/share/images", "/usr/share/icons", "/usr/share/pixmaps"]


def candidates():
    for root in ROOTS:
        for folder, _, names in sorted(os.walk(root)):
            for name in sorted(names):
                if name.lower().endswith((".png", ".jpg", ".jpeg")):
                    path = os.path.join(folder, name)
                    if os.path.getsize(path) > 8000:
                        yield path


def reduced(path):
    picture = Image.open(path)
    picture.load()
    if picture.mode in ("RGBA", "LA", "P"):
        picture = picture.convert("RGBA")
        background = Image.new("RGBA", picture.size, (255, 255, 255, 255))
        picture = Image.alpha_composite(background, picture)
    picture = picture.convert("RGB")
    picture.thumbnail((256, 256))
    return picture.quantize(colors=256, method=Image.Quantize.MEDIANCUT)


def main():
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    os.makedirs(out, exist_ok=True)
    seen_stems = set()
    made = 0
    paths = list(candidates())
    # Spread over everything found, so that one theme's folder icons do not
    # make the whole set.
    stride = max(1, len(paths) // (count * 2))
    for path in paths[::stride] + paths:
        stem = os.path.splitext(os.path.basename(path))[0]
        if stem in seen_stems:  # one size of each icon
            continue
        try:
            picture = reduced(path)
        except Exception:
            continue
        colours = picture.getpalette()[:768]
        if len(set(picture.getdata())) < 16:
            continue  # too few colours to tell palettes apart
        seen_stems.add(stem)
        name = "deb%02d-%s" % (made, stem)
        width, height = picture.size
        with open(os.path.join(out, name + ".bpx"), "wb") as f:
            f.write(struct.pack("<HH", width, height) + bytes(picture.getdata()))
        with open(os.path.join(out, name + ".pal"), "wb") as f:
            f.write(bytes(colours) + bytes(768 - len(colours)))
        made += 1
        if made >= count:
            break
    print("%d pictures in %s" % (made, out))


main()
