#pragma once
// A palette (a BMP colour table: the viewer's palette, a bitmap's colours) as
// Qt's colour table, for QImage::setColorTable and painting. Header only: the
// Qt image plugin, which links no widgets, uses it too.

#include "BmpLayout.h"

#include <QList>
#include <QRgb>

inline QRgb QtColour(const RgbQuad& colour) {
    return qRgb(colour.Red, colour.Green, colour.Blue);
}

inline QList<QRgb> ColourTable(const BmpColourTable& palette) {
    QList<QRgb> table;
    table.reserve(qsizetype(palette.size()));
    for (const RgbQuad& colour : palette)
        table.append(QtColour(colour));
    return table;
}
