#pragma once
// The palette being edited, a document of its own: its 256 colours as shown,
// the file it came from and the format it was read in, and its undo stack.
// The window, the palette panel and its editing dialogs share one; whoever
// shows colours follows coloursChanged, and the window copies the colours
// into the palette in effect.
//
// Every edit is one step of the undo stack. A dialog that shows its change
// while it is open (a colour dialog, sliders) previews: the colours change at
// once, and only the change it ends with becomes a step, or none when it is
// cancelled.

#include "Format_BPX.h"
#include "PaletteFile.h"

#include <QObject>
#include <QString>
#include <optional>
#include <string>
#include <vector>

class QUndoStack;

class TPaletteDocument : public QObject {
    Q_OBJECT

public:
    explicit TPaletteDocument(QObject* parent = nullptr);

    const TPalette& Colours() const { return colours_; }
    // The file the colours were read from or last saved to; empty: none.
    const std::string& FileName() const { return file_; }
    PaletteWriteFormat Format() const { return format_; }
    bool IsModified() const;
    QUndoStack* UndoStack() const { return undo_; }
    // "Палитра: 003W.PAL", with " *" while there are unsaved changes;
    // "Палитра" without a file.
    QString Title() const;

    // Colours read from a file (none: `file` empty) in that format: the undo
    // stack starts anew, with nothing to save.
    void Reset(const TPalette& colours, const std::string& file, PaletteWriteFormat format);

    // Entries first, first + 1, ... become `colours`: one step named `what`.
    void Edit(const QString& what, int first, const std::vector<TPaletteEntry>& colours);
    // Shows entries first, ... as `colours` without a step; the next Edit
    // starts from the colours before the first preview, CancelPreview goes
    // back to them.
    void Preview(int first, const std::vector<TPaletteEntry>& colours);
    void CancelPreview();

    // Writes the colours into `path` in `format`, as the palette list then
    // reads them back with the byte-order box as it is (`redFirst`: ticked),
    // the file replaced carefully; then that file and format are the
    // document's and nothing is left to save. The reason when it fails, the
    // document as it was.
    PaletteFileResult SaveAs(const std::string& path, PaletteWriteFormat format, bool redFirst);

signals:
    // The colours changed: an edit, its undo or redo, a preview, a reset.
    void coloursChanged();
    // The title changed: another file, or saved or unsaved changes.
    void titleChanged();

private:
    friend class PaletteEditStep;
    void put(int first, const std::vector<TPaletteEntry>& colours);

    TPalette colours_{};
    std::optional<TPalette> previewBase_; // the colours before a preview
    std::string file_;
    PaletteWriteFormat format_ = PaletteWriteFormat::RawRgb;
    QUndoStack* undo_;
};
