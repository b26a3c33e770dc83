#!/usr/bin/env bash
# True-colour pictures mapped into 256-colour palettes: bpxconv's distances
# and dithers beside ImageMagick's -remap and ffmpeg's paletteuse.
#   - time, whole commands, one 4096 x 4096 photograph-like picture into its
#     median-cut palette: bpxconv --nearest (beside an older bpxconv when one
#     is given), --distance ciede2000 --dither floyd-steinberg, ffmpeg's
#     paletteuse=dither=floyd_steinberg, ImageMagick's -dither FloydSteinberg
#     -remap;
#   - quality, on a set of pictures (Debian's wallpapers, icons Debian
#     installs flattened on white, and two pictures made here) into three
#     palettes (the photograph-like picture's median cut, ramps of hues as
#     games have, a colour cube with greys): without dither, the mean
#     CIEDE2000 difference per pixel of --distance ciede2000 beside the least
#     that any entry gives (the same when the search is exact); then for each
#     way of mapping, the mean difference with both pictures blurred by a
#     Gaussian of sigma 1 pixel in linear light (as seen from a distance, where
#     dither should vanish), over the whole set, by kind of picture, and for
#     each picture.
#
# The photograph-like picture is made here (gradients, soft clouds, blurred
# shapes and grain): Debian's own wallpapers are drawings, not photographs.
# It is in the quality set at 1024 x 1024, beside the same kind of picture
# made at 512 x 512, where the grain is coarser. The wallpapers are each
# theme's 1280 x 1024 picture from desktop-base, drawn with rsvg-convert.
#
# Needs: build/bin/bpxconv and build/bin/mapping_quality (configure with
# -DOSTREVAN_BENCHMARKS=ON), python3-pil, /usr/bin/time; ImageMagick, ffmpeg,
# desktop-base and librsvg2-bin from Debian's packages, which it installs with
# apt-get when run as root (for this benchmark only: nothing else uses them).
# Usage: bench/mapping_bench.sh [OLD_BPXCONV]   (work files go to $TMPDIR or /tmp)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bpxconv="$top/build/bin/bpxconv"
quality="$top/build/bin/mapping_quality"
old="${1:-}"
python=/usr/bin/python3 # Debian's, which python3-pil serves
magick=/usr/bin/convert-im6.q16 # Debian's ImageMagick itself, whatever PATH holds

for tool in "$bpxconv" "$quality"; do
    [ -x "$tool" ] || { echo "Build first: $tool (-DOSTREVAN_BENCHMARKS=ON)" >&2; exit 1; }
done
"$python" -c 'import PIL' 2>/dev/null || { echo "Install with: apt-get install python3-pil" >&2; exit 1; }
themes=/usr/share/desktop-base
if [ ! -x "$magick" ] || [ ! -x /usr/bin/ffmpeg ] || [ ! -x /usr/bin/time ] ||
    [ ! -x /usr/bin/rsvg-convert ] || [ ! -d "$themes" ]; then
    [ "$(id -u)" -eq 0 ] ||
        { echo "Install with: apt-get install imagemagick ffmpeg time desktop-base librsvg2-bin" >&2; exit 1; }
    apt-get install -y --no-install-recommends imagemagick ffmpeg time desktop-base librsvg2-bin >/dev/null
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/mapping-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# ---- pictures and palettes ----

THEMES="$themes" "$python" - <<'PY'
import glob, os, random, subprocess
from PIL import Image, ImageChops, ImageDraw, ImageFilter

def made_photo(side):
    """Gradients, soft clouds, blurred shapes and grain."""
    random.seed(1)
    small = 512
    def field(sigma, blur):
        return Image.effect_noise((small, small), sigma).filter(ImageFilter.GaussianBlur(blur))
    r = ImageChops.add(Image.linear_gradient('L').resize((small, small)).point(lambda v: v * 0.7),
                       field(60, 24), 1, -40)
    g = ImageChops.add(Image.radial_gradient('L').resize((small, small)).point(lambda v: 255 - v * 0.8),
                       field(60, 30), 1, -50)
    b = ImageChops.add(Image.linear_gradient('L').rotate(90).resize((small, small)), field(60, 18), 1, -30)
    base = Image.merge('RGB', (r, g, b))
    shapes = Image.new('RGB', (small, small))
    draw = ImageDraw.Draw(shapes)
    for _ in range(60):
        x, y, s = random.randrange(small), random.randrange(small), random.randrange(10, 90)
        draw.ellipse((x, y, x + s, y + s * random.uniform(0.4, 1.5)),
                     fill=(random.randrange(256), random.randrange(256), random.randrange(256)))
    shapes = shapes.filter(ImageFilter.GaussianBlur(3))
    mask = shapes.convert('L').point(lambda v: 255 if v > 0 else 0).filter(ImageFilter.GaussianBlur(2))
    picture = Image.composite(shapes, base, mask).resize((side, side), Image.BICUBIC)
    grain = Image.effect_noise((side, side), 6).convert('RGB')
    return ImageChops.add(picture, grain, 1, -128)

photo = made_photo(4096)
print("photograph-like picture: made here, 4096 x 4096")
photo.save("photo.png")

# The quality set.
os.makedirs("set", exist_ok=True)
photo.resize((1024, 1024), Image.LANCZOS).save("set/photo1024.png")
icons = sorted(glob.glob("/usr/share/icons/*/512x512/*/*.png"))[:3]
for path in icons:
    icon = Image.open(path).convert("RGBA")
    white = Image.new("RGBA", icon.size, (255, 255, 255, 255))
    Image.alpha_composite(white, icon).convert("RGB").save("set/icon-" + os.path.basename(path))
for svg in sorted(glob.glob(os.environ["THEMES"] + "/*-theme/wallpaper/contents/images/1280x1024.svg")):
    folder = svg.split("/wallpaper/")[0]
    if os.path.islink(folder): # active-theme: one of the others again
        continue
    theme = os.path.basename(folder)
    subprocess.run(["rsvg-convert", "-w", "1280", "-h", "1024", "-b", "white", svg, "-o", "wall.png"], check=True)
    Image.open("wall.png").convert("RGB").save("set/wallpaper-" + theme.removesuffix("-theme") + ".png")
made_photo(512).save("set/made512.png")
print("quality set: " + ", ".join(sorted(os.listdir("set"))))

def save_palette(name, colours):
    colours = (colours + [colours[-1]] * 256)[:256]
    with open(name + ".pal", "wb") as f:
        f.write(bytes(c for rgb in colours for c in rgb))
    swatch = Image.new("RGB", (16, 16))
    swatch.putdata(colours)
    swatch.save(name + ".png")

quantized = photo.resize((1024, 1024)).quantize(256, method=Image.Quantize.MEDIANCUT)
flat = quantized.getpalette()[:768]
save_palette("median", [tuple(flat[i:i + 3]) for i in range(0, len(flat), 3)])
import colorsys
ramps = []
for hue in range(15):
    for shade in range(16):
        r, g, b = colorsys.hsv_to_rgb(hue / 15, 0.35 + 0.6 * (shade % 4) / 3 if hue % 2 else 0.8,
                                      (shade + 1) / 16)
        ramps.append((round(r * 255), round(g * 255), round(b * 255)))
ramps += [(k * 17, k * 17, k * 17) for k in range(16)]
save_palette("ramps", ramps)
cube = [(r * 51, g * 51, b * 51) for r in range(6) for g in range(6) for b in range(6)]
cube += [(5 + 6 * k, 5 + 6 * k, 5 + 6 * k) for k in range(40)]
save_palette("cube", cube)
PY

# ---- time ----

# The least wall time of three runs, with its user time: "wall user".
best_of_three() {
    local best="" line
    for _ in 1 2 3; do
        line=$(/usr/bin/time -f "%e %U" "$@" 2>&1 >/dev/null | tail -1)
        if [ -z "$best" ] || awk -v a="${line%% *}" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then
            best=$line
        fi
    done
    echo "$best"
}

mkdir -p Pal && cp median.pal Pal/003W.PAL
echo
echo "## 4096 x 4096 into the median-cut palette, whole commands (best of 3: wall s, user s)"
echo
echo "| command | wall | user |"
echo "|---|---|---|"
row() { local name=$1; shift; read -r wall user < <(best_of_three "$@"); echo "| $name | $wall | $user |"; }
row "bpxconv --nearest" "$bpxconv" --nearest -o t.bpx photo.png
[ -z "$old" ] || row "older bpxconv --nearest" "$old" --nearest -o t.bpx photo.png
row "bpxconv --distance ciede2000 --dither floyd-steinberg" \
    "$bpxconv" --distance ciede2000 --dither floyd-steinberg -o t.bpx photo.png
row "bpxconv --distance ciede2000" "$bpxconv" --distance ciede2000 -o t.bpx photo.png
row "bpxconv --distance ciede2000 --dither ordered" \
    "$bpxconv" --distance ciede2000 --dither ordered -o t.bpx photo.png
row "ffmpeg paletteuse=dither=floyd_steinberg" /usr/bin/ffmpeg -v error -y -i photo.png \
    -i median.png -lavfi "[0:v][1:v]paletteuse=dither=floyd_steinberg" -frames:v 1 t.png
row "ImageMagick -dither FloydSteinberg -remap" "$magick" photo.png -dither FloydSteinberg \
    -remap median.png t.png

# ---- quality ----

ways=("bpxconv --nearest" "bpxconv ciede2000" "bpxconv ciede2000 floyd-steinberg"
      "bpxconv ciede2000 ordered" "bpxconv oklab floyd-steinberg"
      "ImageMagick FloydSteinberg" "ffmpeg floyd_steinberg" "ffmpeg sierra2_4a" "ffmpeg bayer")

# Maps $1 into palette $2 the way $3 says, into out.bpx or out.png; prints
# the result's name and palette for mapping_quality.
map_picture() {
    local picture=$1 palette=$2 way=$3
    cp "$palette.pal" Pal/003W.PAL
    case "$way" in
    "bpxconv --nearest") "$bpxconv" --nearest -o out.bpx "$picture" ;;
    "bpxconv ciede2000") "$bpxconv" --distance ciede2000 -o out.bpx "$picture" ;;
    "bpxconv ciede2000 floyd-steinberg")
        "$bpxconv" --distance ciede2000 --dither floyd-steinberg -o out.bpx "$picture" ;;
    "bpxconv ciede2000 ordered")
        "$bpxconv" --distance ciede2000 --dither ordered -o out.bpx "$picture" ;;
    "bpxconv oklab floyd-steinberg")
        "$bpxconv" --distance oklab --dither floyd-steinberg -o out.bpx "$picture" ;;
    "ImageMagick FloydSteinberg")
        "$magick" "$picture" -dither FloydSteinberg -remap "$palette.png" PNG24:out.png ;;
    ffmpeg*)
        /usr/bin/ffmpeg -v error -y -i "$picture" -i "$palette.png" \
            -lavfi "[0:v][1:v]paletteuse=dither=${way#ffmpeg }" -frames:v 1 out.png ;;
    esac
    case "$way" in
    bpxconv*) echo "out.bpx $palette.pal" ;;
    *) echo "out.png" ;;
    esac
}

# The kind of a picture of the set, by its name.
kind_of() {
    case "$(basename "$1")" in
    wallpaper-*) echo wallpapers ;;
    icon-*) echo icons ;;
    *) echo made ;;
    esac
}

# Every picture into every palette every way: blurred (and plain) by
# "palette|way|picture".
declare -A blurred plain
for palette in median ramps cube; do
    for way in "${ways[@]}"; do
        for picture in set/*.png; do
            read -r -a result < <(map_picture "$picture" $palette "$way")
            read -r p b < <("$quality" "$picture" "${result[@]}")
            plain["$palette|$way|$picture"]=$p
            blurred["$palette|$way|$picture"]=$b
        done
    done
done

echo
echo "## Without dither: --distance ciede2000 beside the least difference (mean ΔE00 a pixel)"
echo
echo "| picture | palette | bpxconv ciede2000 | least of all entries |"
echo "|---|---|---|---|"
for palette in median ramps cube; do
    for picture in set/*.png; do
        echo "| $(basename "$picture") | $palette | ${plain["$palette|bpxconv ciede2000|$picture"]} |" \
            "$("$quality" --least "$picture" $palette.pal) |"
    done
done

# The mean of blurred (or plain, $4) over the pictures of palette $1 mapped way
# $2 whose kind is $3 (all: any kind).
mean_of() {
    local palette=$1 way=$2 kind=$3 values=${4:-blurred} picture sum=0 count=0
    local -n table=$values
    for picture in set/*.png; do
        [ "$kind" = all ] || [ "$(kind_of "$picture")" = "$kind" ] || continue
        sum=$(awk -v a="$sum" -v b="${table["$palette|$way|$picture"]}" 'BEGIN { print a + b }')
        count=$((count + 1))
    done
    awk -v s="$sum" -v n="$count" 'BEGIN { if (n) printf "%.3f", s / n; else printf "-" }'
}

header="|"
rule="|"
for way in "${ways[@]}"; do header+=" $way |"; rule+="---|"; done

echo
echo "## Mean ΔE00 a pixel, both blurred (sigma 1, linear light); unblurred in brackets"
echo
echo "| palette $header"
echo "|---$rule"
for palette in median ramps cube; do
    line="| $palette |"
    for way in "${ways[@]}"; do
        line+=" $(mean_of $palette "$way" all) ($(mean_of $palette "$way" all plain)) |"
    done
    echo "$line"
done
line="| all |"
for way in "${ways[@]}"; do
    line+=$(awk -v a="$(mean_of median "$way" all)" -v b="$(mean_of ramps "$way" all)" \
        -v c="$(mean_of cube "$way" all)" 'BEGIN { printf " %.3f |", (a + b + c) / 3 }')
done
echo "$line"

echo
echo "## The same, blurred, by kind of picture"
echo
echo "| palette | pictures $header"
echo "|---|---$rule"
for palette in median ramps cube; do
    for kind in wallpapers icons made; do
        line="| $palette | $kind |"
        for way in "${ways[@]}"; do line+=" $(mean_of $palette "$way" $kind) |"; done
        echo "$line"
    done
done

echo
echo "## The same, blurred, for each picture"
echo
echo "| palette | picture $header"
echo "|---|---$rule"
for palette in median ramps cube; do
    for picture in set/*.png; do
        line="| $palette | $(basename "$picture" .png) |"
        for way in "${ways[@]}"; do line+=" ${blurred["$palette|$way|$picture"]} |"; done
        echo "$line"
    done
done
