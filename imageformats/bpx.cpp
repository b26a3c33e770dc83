#include "bpx_p.h"

#include "BpxHeader.h"
#include "PaletteForFile.h"
#include "QtColourTable.h"

#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QVariant>

#include <algorithm>
#include <span>

Q_LOGGING_CATEGORY(LOG_BPXPLUGIN, "ostrevan.imageformats.bpx", QtWarningMsg)

namespace {

// How long a sequential device (a pipe, a socket) may keep us waiting for
// the next bytes of a picture.
constexpr int ReadTimeoutMs = 30000;

// The header at the device's position, without consuming it.
bool peekHeader(QIODevice* device, BpxHeader& header) {
    std::uint8_t bytes[BpxHeader::Size];
    if (device->peek(reinterpret_cast<char*>(bytes), sizeof bytes) != qint64(sizeof bytes))
        return false;
    header = BpxHeader::FromBytes(bytes);
    return true;
}

bool readHeader(QIODevice* device, BpxHeader& header) {
    std::uint8_t bytes[BpxHeader::Size];
    if (device->read(reinterpret_cast<char*>(bytes), sizeof bytes) != qint64(sizeof bytes))
        return false;
    header = BpxHeader::FromBytes(bytes);
    return true;
}

// The bytes from the device's position to its end are a BPX file. Only a
// random-access device knows its size beforehand.
bool holdsBpxFile(QIODevice* device) {
    std::uint8_t bytes[BpxHeader::Size];
    const qint64 got = device->peek(reinterpret_cast<char*>(bytes), sizeof bytes);
    const std::span<const std::uint8_t> start(bytes, std::size_t(std::max<qint64>(got, 0)));
    return bool(CheckBpxHeader(start, quint64(device->size() - device->pos())));
}

// Reads exactly count bytes, waiting for a sequential device's data.
bool readFully(QIODevice* device, char* data, qint64 count) {
    while (count > 0) {
        qint64 got = device->read(data, count);
        if (got < 0)
            return false;
        if (got == 0 && !device->waitForReadyRead(ReadTimeoutMs) && device->bytesAvailable() == 0)
            return false;
        data += got;
        count -= got;
    }
    return true;
}

// The colours of the palette beside or above the file that the device
// reads; the grey ramp for a device that is no file.
QList<QRgb> colourTableFor(QIODevice* device) {
    auto* file = qobject_cast<QFileDevice*>(device);
    TPalette palette = file && !file->fileName().isEmpty()
                           ? PaletteForFile(QFile::encodeName(file->fileName()).toStdString())
                           : GreyRamp();
    return ColourTable(palette);
}

} // namespace

class BpxHandlerPrivate {
public:
    BpxHeader header;
    bool headerRead = false;
};

BpxHandler::BpxHandler() : d(std::make_unique<BpxHandlerPrivate>()) {}

BpxHandler::~BpxHandler() = default;

bool BpxHandler::canRead() const {
    if (canRead(device())) {
        setFormat("bpx");
        return true;
    }
    return false;
}

bool BpxHandler::canRead(QIODevice* device) {
    if (!device) {
        qCWarning(LOG_BPXPLUGIN) << "BpxHandler::canRead() called with no device";
        return false;
    }
    BpxHeader header;
    if (!peekHeader(device, header))
        return false;
    // A picture without pixels is a valid BPX file but no QImage.
    if (header.PixelCount() == 0)
        return false;
    return device->isSequential() || holdsBpxFile(device);
}

bool BpxHandler::read(QImage* image) {
    QIODevice* dev = device();
    BpxHeader& header = d->header;
    if (!dev->isSequential() && !holdsBpxFile(dev)) {
        qCWarning(LOG_BPXPLUGIN) << "BpxHandler::read() the size does not match the header";
        return false;
    }
    if (!readHeader(dev, header))
        return false;
    d->headerRead = true;

    QImage picture;
    if (!QImageIOHandler::allocateImage(QSize(header.width, header.height), QImage::Format_Indexed8,
                                        &picture)) {
        qCWarning(LOG_BPXPLUGIN) << "BpxHandler::read() cannot allocate" << header.width << "x"
                                 << header.height;
        return false;
    }
    for (int y = 0; y < picture.height(); ++y) {
        if (!readFully(dev, reinterpret_cast<char*>(picture.scanLine(y)), header.width)) {
            qCWarning(LOG_BPXPLUGIN) << "BpxHandler::read() the file ends early";
            return false;
        }
    }
    char extra;
    if (dev->isSequential() && dev->peek(&extra, 1) > 0) {
        qCWarning(LOG_BPXPLUGIN) << "BpxHandler::read() bytes follow the last row";
        return false;
    }
    picture.setColorTable(colourTableFor(dev));
    *image = picture;
    return true;
}

bool BpxHandler::write(const QImage& image) {
    constexpr int most = BpxHeader::MaxSide;
    if (image.format() != QImage::Format_Indexed8 || image.isNull() || image.width() > most ||
        image.height() > most) {
        qCWarning(LOG_BPXPLUGIN) << "BpxHandler::write() takes only Format_Indexed8 up to" << most
                                 << "x" << most;
        return false;
    }
    BpxHeader header;
    header.width = static_cast<std::uint16_t>(image.width());
    header.height = static_cast<std::uint16_t>(image.height());
    std::uint8_t bytes[BpxHeader::Size];
    header.ToBytes(bytes);
    QIODevice* dev = device();
    if (dev->write(reinterpret_cast<const char*>(bytes), sizeof bytes) != qint64(sizeof bytes))
        return false;
    // Only the width's bytes of each row: the image's rows are padded in memory.
    for (int y = 0; y < image.height(); ++y)
        if (dev->write(reinterpret_cast<const char*>(image.constScanLine(y)), image.width()) !=
            image.width())
            return false;
    return true;
}

bool BpxHandler::supportsOption(ImageOption option) const {
    return option == QImageIOHandler::Size || option == QImageIOHandler::ImageFormat;
}

QVariant BpxHandler::option(ImageOption option) const {
    if (option == QImageIOHandler::ImageFormat)
        return QVariant::fromValue(QImage::Format_Indexed8);
    if (option != QImageIOHandler::Size)
        return {};
    BpxHeader header = d->header;
    if (d->headerRead || (device() && peekHeader(device(), header)))
        return QVariant::fromValue(QSize(header.width, header.height));
    return {};
}

QImageIOPlugin::Capabilities BpxPlugin::capabilities(QIODevice* device,
                                                     const QByteArray& format) const {
    if (format == "bpx")
        return Capabilities(CanRead | CanWrite);
    if (!format.isEmpty())
        return {};
    if (!device || !device->isOpen())
        return {};
    // Without a signature, only a size that matches the header tells a BPX
    // file from any other: guess from content on random-access devices alone.
    Capabilities capabilities;
    if (device->isReadable() && !device->isSequential() && BpxHandler::canRead(device))
        capabilities |= CanRead;
    return capabilities;
}

QImageIOHandler* BpxPlugin::create(QIODevice* device, const QByteArray& format) const {
    QImageIOHandler* handler = new BpxHandler;
    handler->setDevice(device);
    handler->setFormat(format);
    return handler;
}

#include "moc_bpx_p.cpp"
