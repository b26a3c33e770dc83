#pragma once
// "Сохранить палитру" and "Сохранить палитру как..." in the "Файл" menu, for
// the palette being edited, and the question that comes before its unsaved
// changes would be lost.

#include <QObject>
#include <string>

class QAction;
class QCheckBox;
class QMenu;
class TFileListBox;
class TPaletteDocument;

// The save dialog's file types, in order, each the format it writes.
inline constexpr const char* SavePaletteFilter =
    "Палитра игры (*.pal)|*.pal|JASC-PAL (*.pal)|*.pal|GIMP (*.gpl)|*.gpl|Adobe (*.act)|*.act";

class TPaletteFileItems : public QObject {
    Q_OBJECT

public:
    // Puts the items into `fileMenu` before `before`; `paletteList` is the
    // palette list, which shows a palette saved into its folder, and
    // `byteOrder` the byte-order box, which says how raw triples are written.
    TPaletteFileItems(QMenu* fileMenu, QAction* before, TPaletteDocument* document,
                      TFileListBox* paletteList, QCheckBox* byteOrder);

    QAction* SaveItem = nullptr;
    QAction* SaveAsItem = nullptr;

    // Writes the palette into its file in its format; without a file, as
    // "Сохранить палитру как..." does. False when the dialog was cancelled;
    // an Exception naming the file when it cannot be written.
    bool Save();
    bool SaveAs();
    // Asks "Палитра изменена. Сохранить изменения?" when there are unsaved
    // changes: true when the colours may be replaced (saved, or not to be
    // saved), false for "Отмена" or a closed box. True at once without
    // changes.
    bool MayReplace();

    // Chooses the palette list's row of this file; none when it is not
    // listed.
    void ChooseInList(const std::string& path);

private:
    bool write(const std::string& path, int fileType);
    bool inListFolder(const std::string& path) const;

    TPaletteDocument* document_;
    TFileListBox* paletteList_;
    QCheckBox* byteOrder_;
};
