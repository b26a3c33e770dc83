// The Qt image format plugin for BPX, loaded by Qt itself from the build
// folder (QT_PLUGIN_PATH): reading through QImageReader from files and from
// sequential devices, refusing files of the wrong size, and writing.

#include "BpxFixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <gtest/gtest.h>

namespace {

// A file read as a pipe would be: no size, no seeking.
class SequentialFile : public QFile {
public:
    using QFile::QFile;
    // The device stays a QFile underneath, so its file name remains available to a reader, while
    // callers are told that they cannot seek.
    bool isSequential() const override { return true; }
};

// Bytes delivered once, in order, as a socket delivers them.
class ByteStream : public QIODevice {
public:
    explicit ByteStream(QByteArray data) : data_(std::move(data)) {}
    bool isSequential() const override { return true; }
    // QIODevice may pull bytes into its own buffer through readData before anyone asks for them.
    // Those already count in taken_, so the base class's count is added back. With 16 bytes all
    // taken and 4 handed out, this gives 0 + 12.
    qint64 bytesAvailable() const override {
        return data_.size() - taken_ + QIODevice::bytesAvailable();
    }

protected:
    // Clamping to what is left keeps the copy inside data_: with 16 bytes and 10 taken, a request
    // for 100 copies 6. Once everything is taken it returns 0.
    qint64 readData(char* out, qint64 max) override {
        qint64 count = std::min(max, data_.size() - taken_);
        std::copy_n(data_.constData() + taken_, count, out);
        taken_ += count;
        return count;
    }
    // QIODevice declares this pure virtual, so the class needs it to be instantiable; -1 reports
    // failure.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data_;
    // Position of the next byte to deliver. It only grows and stays between 0 and data_.size().
    qint64 taken_ = 0;
};

// Copies row by row because QImage pads scan lines to a multiple of 4 bytes: a row 7 wide occupies
// 8. Expects one byte per pixel; a null image has height 0 and gives an empty result.
Bytes indicesOf(const QImage& image) {
    Bytes out;
    for (int y = 0; y < image.height(); ++y)
        out.insert(out.end(), image.constScanLine(y), image.constScanLine(y) + image.width());
    return out;
}

// qRgb sets alpha to 255, so comparing with this table also requires opaque entries.
QList<QRgb> tableOf(const Colours& colours) {
    QList<QRgb> table;
    for (const Rgb& c : colours)
        table.append(qRgb(c.red, c.green, c.blue));
    return table;
}

QString qs(const std::string& path) {
    return QFile::decodeName(path.c_str());
}

TEST(BpxPlugin, IsFoundByQtUnderItsKeyAndMimeType) {
    EXPECT_TRUE(QImageReader::supportedImageFormats().contains("bpx"));
    EXPECT_TRUE(QImageReader::supportedMimeTypes().contains("image/x-bpx"));
    EXPECT_TRUE(QImageWriter::supportedImageFormats().contains("bpx"));
}

struct ReadCase {
    // Becomes the suffix of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    std::string palette; // where Pal/003W.PAL is written, relative; empty: none
    // A negative seed must go with an empty palette path, since prepare() hands the seed to
    // makeColours whenever there is a palette to write.
    int seed;            // -1: the grey ramp expected
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class Reading : public ::testing::TestWithParam<ReadCase> {
protected:
    // A 7 × 5 picture at a/b/pic.bpx, and the palette of the case.
    std::string prepare() {
        if (!GetParam().palette.empty())
            dir.write(GetParam().palette, makePal(makeColours(GetParam().seed), true));
        // Two folders deep, so that one case can put its palette in a folder next to the picture
        // and another two levels further up.
        return dir.write("a/b/pic.bpx", makePatternBpx(7, 5));
    }
    // ASSERT_FALSE leaves only this function, but that is enough to keep a null image away from
    // the checks below.
    void expectPicture(const QImage& image) {
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.format(), QImage::Format_Indexed8);
        EXPECT_EQ(image.size(), QSize(7, 5));
        EXPECT_EQ(indicesOf(image), patternPixels(7, 5));
        Colours colours = GetParam().seed < 0 ? greyColours() : makeColours(GetParam().seed);
        EXPECT_EQ(image.colorTable(), tableOf(colours));
    }
    TempDir dir;
};

TEST_P(Reading, AFileByItsName) {
    QImageReader reader(qs(prepare()));
    EXPECT_EQ(reader.format(), "bpx");
    // Size and format are asked for before the pixels, so these queries must not spoil the later
    // read().
    EXPECT_EQ(reader.size(), QSize(7, 5));
    EXPECT_EQ(reader.imageFormat(), QImage::Format_Indexed8);
    expectPicture(reader.read());
}

TEST_P(Reading, AFileAsASequentialDevice) {
    SequentialFile file(qs(prepare()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QImageReader reader(&file, "bpx");
    // A sequential device cannot be rewound, so the header bytes examined for the size must still
    // be there for read().
    EXPECT_EQ(reader.size(), QSize(7, 5));
    expectPicture(reader.read());
}

INSTANTIATE_TEST_SUITE_P(Palettes, Reading,
                         ::testing::Values(ReadCase{"beside", "a/b/Pal/003W.PAL", 2},
                                           ReadCase{"above", "pal/003w.pal", 3},
                                           ReadCase{"none", "", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BpxPluginReading, ADeviceThatIsNoFileGetsTheGreyRamp) {
    Bytes bpx = makePatternBpx(4, 3);
    QByteArray data(reinterpret_cast<const char*>(bpx.data()), qsizetype(bpx.size()));
    for (bool sequential : {false, true}) {
        std::unique_ptr<QIODevice> device;
        if (sequential)
            device = std::make_unique<ByteStream>(data);
        else
            device = std::make_unique<QBuffer>(&data);
        ASSERT_TRUE(device->open(QIODevice::ReadOnly));
        QImage image = QImageReader(device.get(), "bpx").read();
        EXPECT_EQ(indicesOf(image), patternPixels(4, 3)) << sequential;
        EXPECT_EQ(image.colorTable(), tableOf(greyColours())) << sequential;
    }
}

TEST(BpxPluginReading, TheSizeComesFromTheHeaderWithoutReadingThePixels) {
    TempDir dir;
    std::string name = dir.file("large.bpx");
    {
        // The inner block closes the file before the reader opens it.
        QFile file(qs(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\xE8\xFD\x10\x27", 4));       // 65000 × 10000
        // 650,000,004 bytes, exactly the length the header implies, so the file is not refused for
        // its size.
        ASSERT_TRUE(file.resize(4 + qint64(65000) * 10000)); // sparse: no pixel written
    }
    QImageReader reader(qs(name));
    EXPECT_EQ(reader.size(), QSize(65000, 10000));
}

struct WrongSize {
    const char* name;
    Bytes bytes;
};

TEST(BpxPluginReading, RefusesAFileWhoseSizeDoesNotMatchItsHeader) {
    Bytes valid = makePatternBpx(3, 2);
    Bytes longer = valid, shorter = valid;
    longer.push_back(0);
    shorter.pop_back();
    // The valid file has 4 + 3 × 2 = 10 bytes, so these have 11, 9 and 2; the last stops halfway
    // through the four-byte header.
    const WrongSize cases[] = {
        {"one_byte_more", longer}, {"one_byte_less", shorter}, {"header_only", {3, 0}}};
    for (const WrongSize& c : cases) {
        TempDir dir;
        std::string name = dir.write("bad.bpx", c.bytes);
        QImageReader byName(qs(name));
        EXPECT_FALSE(byName.canRead()) << c.name;
        EXPECT_TRUE(byName.read().isNull()) << c.name;

        SequentialFile file(qs(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QImageReader(&file, "bpx").read().isNull()) << c.name << ", sequential";
    }
}

TEST(BpxPluginReading, RefusesAPictureWithoutPixels) {
    TempDir dir;
    // Zero times anything is zero pixels, so no data is missing here: the refusal has to come from
    // the zero dimension itself.
    for (const Bytes& bytes : {makeBpx(0, 5, {}), makeBpx(7, 0, {})}) {
        std::string name = dir.write("empty.bpx", bytes);
        EXPECT_TRUE(QImageReader(qs(name)).read().isNull());
    }
}

TEST(BpxPluginWriting, WritesTheIndicesAndReadsThemBack) {
    TempDir dir;
    dir.write("Pal/003W.PAL", makePal(makeColours(5), true));
    std::string name = dir.file("out.bpx");
    QImage image(5, 3, QImage::Format_Indexed8); // rows padded to 8 bytes in memory
    // Seed 9 differs from the seed 5 on disk, which shows whose colours come back.
    image.setColorTable(tableOf(makeColours(9)));
    Bytes pixels = patternPixels(5, 3);
    for (int y = 0; y < 3; ++y)
        std::copy_n(pixels.begin() + y * 5, 5, image.scanLine(y));

    QImageWriter writer(qs(name), "bpx");
    ASSERT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    // 4 + 15 bytes: the three padding bytes of each row must not reach the file.
    EXPECT_EQ(readFile(name), makeBpx(5, 3, pixels));
    QImage back = QImageReader(qs(name)).read();
    EXPECT_EQ(indicesOf(back), pixels);
    EXPECT_EQ(back.colorTable(), tableOf(makeColours(5))) << "BPX keeps no colours";
}

TEST(BpxPluginWriting, RefusesOtherFormatsAndSizesBeyondTheHeader) {
    // Grayscale8 also has one byte per pixel but is still refused. 65536 is one more than a 16-bit
    // header field can hold, tried in each direction.
    const QImage refused[] = {
        QImage(4, 4, QImage::Format_RGB32),
        QImage(4, 4, QImage::Format_Grayscale8),
        QImage(65536, 1, QImage::Format_Indexed8),
        QImage(1, 65536, QImage::Format_Indexed8),
        QImage(),
    };
    for (const QImage& image : refused) {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_FALSE(QImageWriter(&buffer, "bpx").write(image))
            << image.format() << " " << image.width() << "x" << image.height();
    }
    // 65535 is the largest value of a 16-bit field, so this is the accepted side of the limit.
    QImage largest(65535, 1, QImage::Format_Indexed8);
    largest.fill(7);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, "bpx").write(largest));
    // In memory the row is padded to 65536 bytes, so this also catches a padding byte being
    // written.
    EXPECT_EQ(out.size(), 4 + 65535);
}

} // namespace
