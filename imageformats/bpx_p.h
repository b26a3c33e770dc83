#pragma once
// The Qt image format plugin for BPX pictures (key "bpx", MIME type
// image/x-bpx): any Qt 6 program reads them with QImageReader, as
// Format_Indexed8 in the colours of the palette found beside or above the
// file, and writes Format_Indexed8 images as BPX files (indices only: a BPX
// file keeps no colours).

#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <memory>

class BpxHandlerPrivate;

class BpxHandler : public QImageIOHandler {
public:
    BpxHandler();
    ~BpxHandler() override;

    bool canRead() const override;
    bool read(QImage* image) override;
    bool write(const QImage& image) override;

    bool supportsOption(ImageOption option) const override;
    QVariant option(ImageOption option) const override;

    // Whether the device, from its position on, can be a BPX file. The
    // format has no signature: a random-access device must hold exactly
    // 4 + width × height bytes; of a sequential one only the 4 header bytes
    // can be seen. A picture without pixels cannot be read.
    static bool canRead(QIODevice* device);

private:
    std::unique_ptr<BpxHandlerPrivate> d;
};

class BpxPlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QImageIOHandlerFactoryInterface" FILE "bpx.json")

public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override;
    QImageIOHandler* create(QIODevice* device, const QByteArray& format = {}) const override;
};
