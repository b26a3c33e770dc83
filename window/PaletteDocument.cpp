/*
 * Keeps one palette with its file name, write format and undo history, and signals when the
 * colours or the title may have changed. Edits become steps on the undo stack, whose push runs the
 * step at once and so writes the colours. Previews write them directly and keep the earlier
 * palette aside until an edit commits or a cancel restores it. The stack's clean state doubles as
 * the modified flag.
 */
#include "PaletteDocument.h"

#include "QtStrings.h"

#include <QUndoCommand>
#include <QUndoStack>
#include <algorithm>
#include <filesystem>
#include <utility>

// One edit: the entries from `first` on, before and after.
class PaletteEditStep : public QUndoCommand {
public:
    PaletteEditStep(TPaletteDocument& document, const QString& what, int first,
                    std::vector<TPaletteEntry> before, std::vector<TPaletteEntry> after)
        : QUndoCommand(what), document_(document), first_(first), before_(std::move(before)),
          after_(std::move(after)) {}

    void undo() override { document_.put(first_, before_); }
    void redo() override { document_.put(first_, after_); }

private:
    TPaletteDocument& document_;
    int first_;
    std::vector<TPaletteEntry> before_, after_;
};

namespace {

std::vector<TPaletteEntry> entries(const TPalette& palette, int first, std::size_t count) {
    auto from = palette.begin() + first;
    return std::vector<TPaletteEntry>(from, from + std::ptrdiff_t(count));
}

// At most the entries up to the last; reserved bytes 0, as after a load.
std::vector<TPaletteEntry> clipped(int first, std::vector<TPaletteEntry> colours) {
    // With first at 250, ten colours are cut to six. The caller has to check first beforehand, as
    // a negative difference would turn into a huge unsigned size.
    colours.resize(std::min(colours.size(), std::size_t(256 - first)));
    for (TPaletteEntry& colour : colours)
        colour.Reserved = 0;
    return colours;
}

TPalette redAndBlueExchanged(TPalette palette) {
    for (TPaletteEntry& colour : palette)
        std::swap(colour.Red, colour.Blue);
    return palette;
}

} // namespace

TPaletteDocument::TPaletteDocument(QObject* parent) : QObject(parent), undo_(new QUndoStack(this)) {
    connect(undo_, &QUndoStack::cleanChanged, this, &TPaletteDocument::titleChanged);
}

bool TPaletteDocument::IsModified() const {
    return !undo_->isClean();
}

QString TPaletteDocument::Title() const {
    if (file_.empty())
        return "Палитра";
    return "Палитра: " + FileNameToQString(std::filesystem::path(file_).filename().string()) +
           (IsModified() ? " *" : "");
}

void TPaletteDocument::Reset(const TPalette& colours, const std::string& file,
                             PaletteWriteFormat format) {
    previewBase_.reset();
    colours_ = colours;
    file_ = file;
    format_ = format;
    // Clearing may emit cleanChanged and so titleChanged, so the new file name has to be in place
    // by now.
    undo_->clear();
    emit coloursChanged();
    emit titleChanged();
}

void TPaletteDocument::Edit(const QString& what, int first,
                            const std::vector<TPaletteEntry>& colours) {
    if (first < 0 || first > 255)
        return;
    std::vector<TPaletteEntry> after = clipped(first, colours);
    // The step must record the colours from before the preview; taking them from colours_ would
    // make undo return to the previewed ones.
    const TPalette base = previewBase_.value_or(colours_);
    previewBase_.reset();
    std::vector<TPaletteEntry> before = entries(base, first, after.size());
    if (before == after) {
        put(first, after); // a preview may have shown other colours
        return;
    }
    undo_->push(new PaletteEditStep(*this, what, first, std::move(before), std::move(after)));
}

void TPaletteDocument::Preview(int first, const std::vector<TPaletteEntry>& colours) {
    if (first < 0 || first > 255)
        return;
    if (!previewBase_)
        previewBase_ = colours_;
    put(first, clipped(first, colours));
}

void TPaletteDocument::CancelPreview() {
    if (!previewBase_)
        return;
    // The base is emptied before the signal, so a listener that starts a new preview records the
    // restored colours.
    colours_ = *std::exchange(previewBase_, std::nullopt);
    emit coloursChanged();
}

PaletteFileResult TPaletteDocument::SaveAs(const std::string& path, PaletteWriteFormat format,
                                           bool redFirst) {
    // The exchange works on a copy, so the colours in memory keep their order: Red 10, Blue 200
    // goes out as Red 200, Blue 10.
    const TPalette written = redFirst ? colours_ : redAndBlueExchanged(colours_);
    PaletteFileResult result = WritePaletteFile(path, written, format, true);
    // A failed write leaves the name, the format and the modified state as they were.
    if (!result.Ok())
        return result;
    file_ = path;
    format_ = format;
    undo_->setClean();
    emit titleChanged();
    return result;
}

void TPaletteDocument::put(int first, const std::vector<TPaletteEntry>& colours) {
    // Relies on the list being already cut to end at entry 255 or earlier.
    std::copy(colours.begin(), colours.end(), colours_.begin() + first);
    emit coloursChanged();
}
