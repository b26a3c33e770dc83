#pragma once
// The round trip in the "Файл" menu: "Импорт изображения..." brings a
// picture from an image editor back as a BPX image, "Экспорт папки..."
// converts the image list's folder whole.

#include <QObject>
#include <string>

class QAction;
class QMenu;
class QWidget;

class TRoundTripItems : public QObject {
    Q_OBJECT

public:
    // Puts both items into `fileMenu` above `before`, a separator between.
    TRoundTripItems(QMenu* fileMenu, QAction* before);

    QAction* ImportItem = nullptr;
    QAction* ExportItem = nullptr;

    // The path of the BPX image written from the picture chosen, offering
    // `folder`; empty when the user cancelled.
    std::string Import(const std::string& folder);
    // `folder` converted whole, off the GUI thread, under dialogs over
    // `window`.
    void Export(QWidget* window, const std::string& folder);
};
