#pragma once
// Sheets in the "Файл" menu, with bpxconv's code (conversion/sheets/):
// "Экспорт листа..." packs the pictures selected in the thumbnail grid, or
// the whole folder when none is, into one indexed PNG in the palette in
// effect with its manifest beside it; "Импорт листа..." writes the frames
// of a manifest's sheet back as BPX images into the image list's folder.

#include <QObject>
#include <string>
#include <vector>

class QAction;
class QMenu;

class TSheetItems : public QObject {
    Q_OBJECT

public:
    // Puts both items into `fileMenu` above `before`.
    TSheetItems(QMenu* fileMenu, QAction* before);

    QAction* ExportItem = nullptr;
    QAction* ImportItem = nullptr;

    // Asks for the PNG's name and packs `names` of `folder` (none: every
    // BPX image of the folder, as bpxconv takes a folder). Refused inputs
    // and faults of the writing raise an Exception that names them; the
    // path of the sheet, or empty when the user cancelled.
    std::string Export(const std::string& folder, const std::vector<std::string>& names);
    // Asks for the manifest and writes its frames into `folder`, asking
    // whether colours the manifest's palette lacks go to the nearest ones
    // and before replacing any file. A refused sheet raises an Exception that
    // says why, nothing written. False when the user cancelled; otherwise
    // the files that could not be written are named in `failures` (the
    // others are written).
    bool Import(const std::string& folder, std::string& failures);
};

// The dialogs' filters.
inline constexpr const char* SheetPictureFilter = "PNG (*.png)|*.png";
inline constexpr const char* SheetManifestFilter = "Манифест листа (*.json)|*.json";
