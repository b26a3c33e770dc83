/*
 * Builds two menu items and hands their work to ImportPicture and ExportFolder; the constructor
 * places the items but connects no handler to them.
 */
#include "RoundTripItems.h"

#include "ExportFolder.h"
#include "ImportPicture.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

TRoundTripItems::TRoundTripItems(QMenu* fileMenu, QAction* before) : QObject(fileMenu) {
    ImportItem = new QAction("Импорт изображения...", fileMenu);
    ImportItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    ExportItem = new QAction("Экспорт папки...", fileMenu);
    ExportItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    // Each insertion lands directly above `before`, so the call order gives import, export,
    // separator from top to bottom.
    fileMenu->insertAction(before, ImportItem);
    fileMenu->insertAction(before, ExportItem);
    fileMenu->insertSeparator(before);
}

std::string TRoundTripItems::Import(const std::string& folder) {
    return ImportPicture(folder);
}

void TRoundTripItems::Export(QWidget* window, const std::string& folder) {
    ExportFolder(window, folder);
}
