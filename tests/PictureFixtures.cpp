/*
 * Builds picture files for tests, BMP as bytes in memory and PNG on disk, so that each header
 * variant and pixel depth can be produced on demand. For BMP, storeBmpRows turns a pixel function
 * into padded rows, and makeBmp puts headers, masks and colour table in front of them; both need
 * the same layout, width and height. For PNG, writePng hands the picture to an embedded Python
 * script as text arguments. The palette helpers supply known colours at fixed indices.
 */
#include "PictureFixtures.h"

#include "Python.h"

namespace {

// Keeps only the low 16 bits, low byte first, so put32 can pass its upper half by a plain shift.
void put16(Bytes& b, std::uint32_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// Arguments 1 to 9 are path, width, height, colour type, depth, interlace flag, palette hex,
// transparency hex and samples, an order writePng must match. Samples run row by row with a
// pixel's channels together. Each stored row starts with filter byte 0, and interlaced passes that
// hold no columns are skipped, since they must not add even that byte.
const char* pngWriter = R"(import struct, sys, zlib
out = sys.argv[1]
w, h, ct, depth, interlace = map(int, sys.argv[2:7])
plte, trns = bytes.fromhex(sys.argv[7]), bytes.fromhex(sys.argv[8])
ch = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ct]
if sys.argv[9] == 'zeros':
    samples = None
else:
    samples = [int(v) for v in sys.argv[9].split(',')] if sys.argv[9] else []
def px(x, y):
    if samples is None:
        return [0] * ch
    i = (y * w + x) * ch
    return samples[i:i + ch]
def pack(row):
    if depth == 16:
        return b''.join(struct.pack('>H', v) for v in row)
    if depth == 8:
        return bytes(row)
    bits = ''.join(format(v, '0%db' % depth) for v in row)
    bits += '0' * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
          (0, 1, 1, 2)] if interlace else [(0, 0, 1, 1)]
raw = bytearray()
if samples is None and not interlace:  # huge pictures: rows of zeros at once
    raw = bytes(1 + (w * ch * depth + 7) // 8) * h
    passes = []
for x0, y0, dx, dy in passes:
    xs = range(x0, w, dx)
    if len(xs) == 0:
        continue
    for y in range(y0, h, dy):
        raw += b'\0' + pack([s for x in xs for s in px(x, y)])
def chunk(t, d):
    return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, depth, ct, 0, 0, interlace))
if plte:
    png += chunk(b'PLTE', plte)
if trns:
    png += chunk(b'tRNS', trns)
png += chunk(b'IDAT', zlib.compress(bytes(raw))) + chunk(b'IEND', b'')
open(out, 'wb').write(png)
)";

std::string hex(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

} // namespace

// The later loops overwrite parts of the first fill, so their order matters. Indices 1 to 8 become
// the on/off channel combinations from black to white, and 201 to 214 the greys 17 to 238.
TPalette testPalette() {
    TPalette palette;
    for (int i = 0; i < 256; ++i)
        palette[i] = {std::uint8_t(i * 5 + 1), std::uint8_t(255 - i), std::uint8_t(i), 0};
    for (int c = 0; c < 8; ++c)
        palette[1 + c] = {std::uint8_t(c & 4 ? 255 : 0), std::uint8_t(c & 2 ? 255 : 0),
                          std::uint8_t(c & 1 ? 255 : 0), 0};
    for (int k = 1; k <= 14; ++k)
        palette[200 + k] = {std::uint8_t(k * 17), std::uint8_t(k * 17), std::uint8_t(k * 17), 0};
    return palette;
}

// Maps grey level 0 to 15 to its testPalette index. The ends reuse black at 1 and white at 8;
// level 3, for example, gives 203, whose channels are 51.
std::uint8_t greyIndex(int k) {
    return k == 0 ? 1 : k == 15 ? 8 : std::uint8_t(200 + k);
}

Bytes makeBmp(const BmpFileLayout& layout, std::uint32_t width, std::uint32_t height,
              const std::vector<TPaletteEntry>& table, const Bytes& pixelData) {
    bool core = layout.infoSize == 12;
    // A 40-byte header has no room for masks, so they follow it and push the pixels back: with
    // compression 3 and no table, the offset is 14 + 40 + 12 = 66.
    bool masksAfter = layout.infoSize == 40 && (layout.compression == 3 || layout.compression == 6);
    std::uint32_t masksBytes = masksAfter ? (layout.compression == 6 ? 16 : 12) : 0;
    std::uint32_t tableBytes = std::uint32_t(table.size()) * (core ? 3 : 4);
    std::uint32_t offset = 14 + layout.infoSize + masksBytes + tableBytes;
    Bytes b{'B', 'M'};
    put32(b, offset + std::uint32_t(pixelData.size()));
    put32(b, 0);
    put32(b, offset);
    put32(b, layout.infoSize);
    if (core) {
        put16(b, width);
        put16(b, height);
        put16(b, 1);
        put16(b, layout.bits);
    } else {
        put32(b, width);
        // A negative height marks rows stored top first; height 2 is written as 0xFFFFFFFE.
        put32(b, layout.topDown ? std::uint32_t(-std::int32_t(height)) : height);
        put16(b, 1);
        put16(b, layout.bits);
        put32(b, layout.compression);
        put32(b, std::uint32_t(pixelData.size()));
        put32(b, 2835);
        put32(b, 2835);
        put32(b, std::uint32_t(table.size()));
        put32(b, 0);
        // Longer headers carry the masks inside: size 56 takes exactly four, and anything beyond
        // is zero-filled to the declared size.
        for (std::uint32_t i = 0; 40 + 4 * i < layout.infoSize; ++i)
            put32(b, i < 4 ? layout.masks[i] : 0);
        if (masksAfter)
            for (std::uint32_t i = 0; i < masksBytes / 4; ++i)
                put32(b, layout.masks[i]);
    }
    for (const TPaletteEntry& e : table) {
        b.insert(b.end(), {e.Blue, e.Green, e.Red});
        if (!core)
            b.push_back(0);
    }
    // Pixel bytes are copied unchanged, so they must already be in file order and padded.
    b.insert(b.end(), pixelData.begin(), pixelData.end());
    return b;
}

Bytes storeBmpRows(const BmpFileLayout& layout, std::uint32_t width, std::uint32_t height,
                   const std::function<std::uint32_t(std::uint32_t, std::uint32_t)>& value) {
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, giving 16 bytes.
    std::size_t stride = (std::size_t(width) * layout.bits + 31) / 32 * 4;
    Bytes data(stride * height);
    for (std::uint32_t row = 0; row < height; ++row) {
        // The callback gets y counted from the top of the picture; in a bottom-up file of height
        // 3, row 0 asks for y = 2.
        std::uint32_t y = layout.topDown ? row : height - 1 - row;
        std::uint8_t* out = data.data() + row * stride;
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint32_t v = value(x, y);
            if (layout.bits < 8) {
                std::uint32_t bit = x * layout.bits;
                // The leftmost pixel takes the highest bits: at 4 bits, x = 0 shifts by 4 and x =
                // 1 by 0. OR relies on the zeroed buffer, and a value wider than the depth would
                // spill into its neighbours.
                out[bit / 8] |= std::uint8_t(v << (8 - layout.bits - bit % 8));
            } else {
                for (std::uint32_t i = 0; i < layout.bits / 8u; ++i)
                    out[x * (layout.bits / 8) + i] = std::uint8_t(v >> (8 * i));
            }
        }
    }
    return data;
}

bool writePng(const std::string& path, std::uint32_t width, std::uint32_t height,
              const PngFileLayout& layout) {
    std::string samples;
    for (std::uint32_t s : layout.samples)
        samples += (samples.empty() ? "" : ",") + std::to_string(s);
    // True only when the script exits with status 0.
    return runPython(pngWriter, {path, std::to_string(width), std::to_string(height),
                                 std::to_string(layout.colourType), std::to_string(layout.depth),
                                 layout.interlaced ? "1" : "0", hex(layout.plte), hex(layout.trns),
                                 layout.zeroSamples ? "zeros" : samples})
               .status == 0;
}
