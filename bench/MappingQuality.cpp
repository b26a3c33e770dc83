// How near a picture mapped into a palette looks to its true-colour
// original, for bench/mapping_bench.sh:
//
//   mapping_quality ORIGINAL RESULT [PALETTE]
//       the mean CIEDE2000 difference per pixel, as it is and with both
//       pictures blurred by a Gaussian of sigma 1 pixel in linear light (what
//       the eye sees at a distance, where dither is meant to vanish). RESULT
//       is a BMP or PNG picture (indexed or not), or a BPX image coloured
//       with PALETTE (768 bytes, red-green-blue).
//   mapping_quality --least ORIGINAL PALETTE
//       the mean over the pixels of the least difference to any entry of the
//       palette, every entry compared: what no mapping without dither can
//       beat.
//
// Pictures are read with the converter's own readers; the original must be
// opaque.

#include "Ciede2000.h"
#include "ColourSpaces.h"
#include "PictureReader.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using Row = std::vector<LinearRgb>;

// A picture row by row in linear light.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual std::uint32_t Width() const = 0;
    virtual std::uint32_t Height() const = 0;
    // Gives the next row, top to bottom, and moves on. There is no way back, so a second pass over
    // a picture needs a second source.
    virtual void Next(Row& row) = 0;
};

class PictureRows : public RowSource {
public:
    explicit PictureRows(const std::string& name) : reader_(OpenPicture(name)) {
        const PictureLayout& layout = reader_->Layout();
        // An indexed row takes one byte per pixel, any other four. The buffer is sized once here
        // and reused for each row.
        buffer_.resize(std::size_t(layout.width) * (layout.indexed ? 1 : 4));
    }
    std::uint32_t Width() const override { return reader_->Layout().width; }
    std::uint32_t Height() const override { return reader_->Layout().height; }
    void Next(Row& row) override {
        const PictureLayout& layout = reader_->Layout();
        reader_->ReadRow(buffer_.data());
        row.resize(layout.width);
        for (std::uint32_t x = 0; x < layout.width; ++x) {
            if (layout.indexed) {
                const TPaletteEntry& e = layout.colourTable.at(buffer_[x]);
                row[x] = {LinearOf(e.Red), LinearOf(e.Green), LinearOf(e.Blue)};
            } else {
                // Red, green and blue are the first three of the pixel's four bytes; the fourth is
                // not looked at.
                const std::uint8_t* p = buffer_.data() + std::size_t(x) * 4;
                row[x] = {LinearOf(p[0]), LinearOf(p[1]), LinearOf(p[2])};
            }
        }
    }

private:
    std::unique_ptr<PictureReader> reader_;
    std::vector<std::uint8_t> buffer_;
};

std::vector<std::uint8_t> readBytes(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot open " + name);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {});
}

std::array<LinearRgb, 256> readPalette(const std::string& name) {
    std::vector<std::uint8_t> bytes = readBytes(name);
    if (bytes.size() < 768)
        throw std::runtime_error(name + ": not 768 bytes");
    // Entry i takes the three bytes from 3 * i on, so entry 2 is bytes 6, 7 and 8. The values go
    // to linear light here, once, rather than at each pixel.
    std::array<LinearRgb, 256> palette;
    for (std::size_t i = 0; i < 256; ++i)
        palette[i] = {LinearOf(bytes[3 * i]), LinearOf(bytes[3 * i + 1]),
                      LinearOf(bytes[3 * i + 2])};
    return palette;
}

class BpxRows : public RowSource {
public:
    BpxRows(const std::string& name, const std::string& palette)
        : bytes_(readBytes(name)), palette_(readPalette(palette)) {
        // The test for four bytes must come first, because Width() and Height() read the header
        // out of bytes_. After that the size must fit exactly: a 2 x 3 image is 4 + 6 = 10 bytes.
        // Next() relies on this and checks no bounds itself.
        if (bytes_.size() < 4 || bytes_.size() != 4 + std::size_t(Width()) * Height())
            throw std::runtime_error(name + ": not a BPX image");
    }
    // Both sides are stored as 16 bits, low byte first: the bytes 0, 1 mean 0 + 1 * 256 = 256.
    std::uint32_t Width() const override { return bytes_[0] | bytes_[1] << 8; }
    std::uint32_t Height() const override { return bytes_[2] | bytes_[3] << 8; }
    void Next(Row& row) override {
        row.resize(Width());
        for (std::uint32_t x = 0; x < Width(); ++x)
            row[x] = palette_[bytes_[4 + at_ + x]];
        at_ += Width();
    }

private:
    std::vector<std::uint8_t> bytes_;
    std::array<LinearRgb, 256> palette_;
    // Offset of the next row among the pixels, not counting the four header bytes. It grows by one
    // width per row.
    std::size_t at_ = 0;
};

// The rows of `source` blurred by a Gaussian of sigma 1 (radius 3), the
// edges repeated: each row blurred across, then seven such rows down.
class BlurredRows {
public:
    // The source must not have given out any row yet, since loaded_ counts from 0, and it must
    // outlive this object, which keeps only a reference.
    explicit BlurredRows(RowSource& source) : source_(source) {
        double sum = 0;
        // The raw weights are 1 in the middle, then about 0.607, 0.135 and 0.011 to either side,
        // summing to about 2.506. Dividing by that sum makes the middle about 0.399 and the total
        // 1, so an area of one colour keeps its colour.
        for (int i = -Radius; i <= Radius; ++i)
            sum += weights_[std::size_t(i + Radius)] = float(std::exp(-0.5 * i * i));
        for (float& w : weights_)
            w = float(w / sum);
    }
    // Gives row y_ blurred both ways. The first call loads rows 0 to 3, later ones a single row
    // each, so the source runs three rows ahead of the output. Call it at most once per row of the
    // picture.
    void Next(Row& out) {
        const std::uint32_t height = source_.Height();
        // Rows y - 3 .. y + 3, clamped, blurred across, kept in a ring.
        while (loaded_ <= std::int64_t(y_) + Radius) {
            Row row;
            // Below the bottom edge the last row stands in. With 10 rows, rows 10, 11 and 12 are
            // copies of row 9, taken from slot 9 % 8 = 1, which is not overwritten before row 17
            // would be loaded.
            if (loaded_ < std::int64_t(height))
                source_.Next(row);
            else
                row = ring_[std::size_t((height - 1) % Window)];
            // The ring holds rows already blurred across. A row copied from it must not go through
            // across() again, or the bottom edge would be blurred twice.
            ring_[std::size_t(loaded_ % Window)] =
                loaded_ < std::int64_t(height) ? across(row) : row;
            ++loaded_;
        }
        const std::uint32_t width = source_.Width();
        out.assign(width, LinearRgb{});
        for (int i = -Radius; i <= Radius; ++i) {
            // Only the top needs clamping, as the loading above has filled in rows past the
            // bottom. For y_ = 0 the seven rows are 0, 0, 0, 0, 1, 2, 3.
            std::int64_t at = std::max<std::int64_t>(0, std::int64_t(y_) + i);
            const Row& row = ring_[std::size_t(at % Window)];
            const float w = weights_[std::size_t(i + Radius)];
            for (std::uint32_t x = 0; x < width; ++x) {
                out[x].red += w * row[x].red;
                out[x].green += w * row[x].green;
                out[x].blue += w * row[x].blue;
            }
        }
        ++y_;
    }

private:
    static constexpr int Radius = 3, Window = 2 * Radius + 2;
    Row across(const Row& row) const {
        Row out(row.size());
        // Signed, so that x + i may fall below 0 before it is clamped. An empty row gives -1 and
        // the loop does not run, which keeps clamp from seeing an upper limit below the lower one.
        const std::int64_t last = std::int64_t(row.size()) - 1;
        for (std::int64_t x = 0; x <= last; ++x)
            for (int i = -Radius; i <= Radius; ++i) {
                const LinearRgb& p = row[std::size_t(std::clamp<std::int64_t>(x + i, 0, last))];
                const float w = weights_[std::size_t(i + Radius)];
                out[std::size_t(x)].red += w * p.red;
                out[std::size_t(x)].green += w * p.green;
                out[std::size_t(x)].blue += w * p.blue;
            }
        return out;
    }

    RowSource& source_;
    std::array<float, 2 * Radius + 1> weights_{};
    std::array<Row, Window> ring_;
    std::int64_t loaded_ = 0; // rows read so far
    std::uint32_t y_ = 0;     // the next row given out
};

// The palette name decides how the result is read: with one it is taken as a BPX image, with an
// empty one as a picture that brings its own colours.
std::unique_ptr<RowSource> openResult(const std::string& name, const std::string& palette) {
    if (!palette.empty())
        return std::make_unique<BpxRows>(name, palette);
    return std::make_unique<PictureRows>(name);
}

double difference(const LinearRgb& x, const LinearRgb& y) {
    return Ciede2000(CieLabOf(x), CieLabOf(y));
}

int compare(const std::string& original, const std::string& result, const std::string& palette) {
    // Each picture is opened twice, because a source only moves forward and the blurred pass reads
    // three rows ahead of the plain one.
    PictureRows plainOriginal(original), blurOriginalSource(original);
    std::unique_ptr<RowSource> plainResult = openResult(result, palette);
    std::unique_ptr<RowSource> blurResultSource = openResult(result, palette);
    // Both loops below run over the original's height and row length and index the result's rows
    // with them, so the sizes must agree first.
    if (plainResult->Width() != plainOriginal.Width() ||
        plainResult->Height() != plainOriginal.Height())
        throw std::runtime_error("the pictures differ in size");
    BlurredRows blurOriginal(blurOriginalSource), blurResult(*blurResultSource);
    double plainSum = 0, blurSum = 0;
    Row a, b;
    for (std::uint32_t y = 0; y < plainOriginal.Height(); ++y) {
        plainOriginal.Next(a);
        plainResult->Next(b);
        for (std::size_t x = 0; x < a.size(); ++x)
            plainSum += difference(a[x], b[x]);
        blurOriginal.Next(a);
        blurResult.Next(b);
        for (std::size_t x = 0; x < a.size(); ++x)
            blurSum += difference(a[x], b[x]);
    }
    const double pixels = double(plainOriginal.Width()) * plainOriginal.Height();
    std::printf("%.4f %.4f\n", plainSum / pixels, blurSum / pixels);
    return 0;
}

int least(const std::string& original, const std::string& paletteName) {
    const std::array<LinearRgb, 256> palette = readPalette(paletteName);
    std::array<Lab, 256> labs;
    for (std::size_t i = 0; i < 256; ++i)
        labs[i] = CieLabOf(palette[i]);
    std::unique_ptr<PictureReader> reader = OpenPicture(original);
    const PictureLayout& layout = reader->Layout();
    if (layout.indexed)
        throw std::runtime_error("the original must be a true-colour picture");
    // Least difference by packed colour. A colour is compared with the 256 entries when it first
    // turns up; each repeat costs one lookup.
    std::unordered_map<std::uint32_t, double> known;
    std::vector<std::uint8_t> row(std::size_t(layout.width) * 4);
    double sum = 0;
    for (std::uint32_t y = 0; y < layout.height; ++y) {
        reader->ReadRow(row.data());
        for (std::uint32_t x = 0; x < layout.width; ++x) {
            const std::uint8_t* p = row.data() + std::size_t(x) * 4;
            // The key is red, green, blue from the top: 18, 52, 86 become 0x123456. The fourth
            // byte is left out, so it cannot split one colour into several keys.
            const std::uint32_t rgb = std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
            auto found = known.find(rgb);
            if (found == known.end()) {
                const Lab lab = CieLabOf(LinearOf(rgb));
                double best = Ciede2000(lab, labs[0]);
                for (std::size_t i = 1; i < 256; ++i)
                    best = std::min(best, Ciede2000(lab, labs[i]));
                found = known.emplace(rgb, best).first;
            }
            sum += found->second;
        }
    }
    std::printf("%.4f\n", sum / (double(layout.width) * layout.height));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        // Tested before the plain form, which may also have three arguments. Exit codes are 0 for
        // a result, 1 for an error and 2 for wrong usage.
        if (args.size() == 3 && args[0] == "--least")
            return least(args[1], args[2]);
        if (args.size() == 2 || args.size() == 3)
            return compare(args[0], args[1], args.size() == 3 ? args[2] : std::string());
        std::fprintf(stderr, "usage: mapping_quality ORIGINAL RESULT [PALETTE]\n"
                             "       mapping_quality --least ORIGINAL PALETTE\n");
        return 2;
    } catch (const Exception& e) {
        std::fprintf(stderr, "mapping_quality: %s\n", e.Message().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mapping_quality: %s\n", e.what());
    }
    return 1;
}
