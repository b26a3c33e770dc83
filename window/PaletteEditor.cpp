/*
 * Connects the palette panel to the palette document: the panel says which indices are meant, the
 * document holds the colours, and an edit made here goes through TPaletteDocument::Edit so that it
 * can be undone. The constructor hangs the menu items on the panel and ties them, and the panel's
 * editAsked signal, to the methods below. Two of those run a modal dialog that previews into the
 * document while it is open and then finish with either one Edit or CancelPreview, so no preview
 * is left behind. The panel is never given new colours from here.
 */
#include "PaletteEditor.h"

#include "ColourText.h"
#include "Guard.h"
#include "HueChromaLightnessDialog.h"
#include "OkLab.h"
#include "PaletteDocument.h"
#include "PalettePanel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QKeySequence>
#include <QUndoStack>
#include <span>
#include <vector>

namespace {

// Alpha is dropped. The components of QColor lie in 0 to 255, so the casts lose nothing.
TPaletteEntry entryOf(const QColor& colour) {
    TPaletteEntry entry;
    entry.Red = std::uint8_t(colour.red());
    entry.Green = std::uint8_t(colour.green());
    entry.Blue = std::uint8_t(colour.blue());
    return entry;
}

QColor colourOf(const TPaletteEntry& entry) {
    return QColor(entry.Red, entry.Green, entry.Blue);
}

} // namespace

TPaletteEditor::TPaletteEditor(TPalettePanel* panel, TPaletteDocument* document)
    : QObject(panel), panel_(panel), document_(document) {
    // With this policy Qt builds the context menu from the panel's own actions in the order they
    // were added, so the order of the calls below is the order of the menu.
    panel_->setContextMenuPolicy(Qt::ActionsContextMenu);
    GradientItem = addItem("Градиент", QKeySequence(Qt::CTRL | Qt::Key_G));
    AdjustItem = addItem("Тон, насыщенность, яркость...", QKeySequence(Qt::CTRL | Qt::Key_U));
    addSeparator();
    CopyItem = addItem("Копировать", QKeySequence(Qt::CTRL | Qt::Key_C));
    PasteItem = addItem("Вставить", QKeySequence(Qt::CTRL | Qt::Key_V));
    addSeparator();
    UndoItem = addItem("Отменить", QKeySequence(Qt::CTRL | Qt::Key_Z));
    RedoItem = addItem("Повторить", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));

    QUndoStack* undo = document_->UndoStack();
    // The stack signals only changes of these states, so the state at the start has to be set by
    // hand.
    UndoItem->setEnabled(undo->canUndo());
    RedoItem->setEnabled(undo->canRedo());
    connect(undo, &QUndoStack::canUndoChanged, UndoItem, &QAction::setEnabled);
    connect(undo, &QUndoStack::canRedoChanged, RedoItem, &QAction::setEnabled);
    connect(UndoItem, &QAction::triggered, undo, &QUndoStack::undo);
    connect(RedoItem, &QAction::triggered, undo, &QUndoStack::redo);
    connect(GradientItem, &QAction::triggered, this,
            [this] { RunGuarded([this] { MakeGradient(); }); });
    connect(AdjustItem, &QAction::triggered, this,
            [this] { RunGuarded([this] { AdjustColours(); }); });
    connect(CopyItem, &QAction::triggered, this, [this] { RunGuarded([this] { Copy(); }); });
    connect(PasteItem, &QAction::triggered, this, [this] { RunGuarded([this] { Paste(); }); });
    connect(panel_, &TPalettePanel::editAsked, this,
            [this](int index) { RunGuarded([&] { EditColour(index); }); });
}

QAction* TPaletteEditor::addItem(const QString& text, const QKeySequence& keys) {
    // The panel as parent owns the action; addAction alone would not take ownership, but without
    // it neither the menu nor the shortcut would work.
    auto* item = new QAction(text, panel_);
    item->setShortcut(keys);
    item->setShortcutContext(Qt::WidgetWithChildrenShortcut); // while the panel has the focus
    panel_->addAction(item);
    return item;
}

void TPaletteEditor::addSeparator() {
    auto* separator = new QAction(panel_);
    separator->setSeparator(true);
    panel_->addAction(separator);
}

// The items keep their owners and their shortcuts, since addAction only lists them on the panel.
void TPaletteEditor::AddItems(std::initializer_list<QAction*> items) {
    addSeparator();
    for (QAction* item : items)
        panel_->addAction(item);
}

// The picture shows each colour the dialog points at; only the one it is
// closed with stays, as one step.
void TPaletteEditor::EditColour(int index) {
    // `index` is used as a subscript unchecked, so it must be 0 to 255, as the indices the panel
    // sends with editAsked are.
    const TPalette& colours = document_->Colours();
    QColorDialog dialog(colourOf(colours[std::size_t(index)]), panel_->window());
    // The preview lives on currentColorChanged, and with Qt's own dialog that signal does not
    // depend on how a platform's colour dialog behaves.
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setWindowTitle(QString("Цвет %1").arg(index));
    connect(&dialog, &QColorDialog::currentColorChanged, this,
            [this, index](const QColor& colour) { document_->Preview(index, {entryOf(colour)}); });
    // Edit starts from the colours before the first preview, so undoing the step brings back the
    // original colour, not the last one pointed at.
    if (dialog.exec() == QDialog::Accepted)
        document_->Edit("Цвет", index, {entryOf(dialog.selectedColor())});
    else
        document_->CancelPreview();
}

void TPaletteEditor::MakeGradient() {
    const int first = panel_->SelectionFirst(), last = panel_->SelectionLast();
    const TPalette& colours = document_->Colours();
    // Both ends count: a selection of 10 to 14 asks for 14 - 10 + 1 = 5 colours, a single swatch
    // for one. The gradient is computed before Edit is entered, while the reference still shows
    // the old colours.
    document_->Edit("Градиент", first,
                    OkLabGradient(colours[std::size_t(first)], colours[std::size_t(last)],
                                  std::size_t(last - first + 1)));
}

// The sliders act on the colours the range had when the dialog opened.
void TPaletteEditor::AdjustColours() {
    const int first = panel_->SelectionFirst(), last = panel_->SelectionLast();
    // A copy, because each preview changes the document's colours. Read through a reference,
    // slider positions of 10 and then 20 would add up to a shift of 30.
    const TPalette before = document_->Colours();
    // Holds the result of the latest slider signal, and stays empty until the first one.
    std::vector<TPaletteEntry> adjusted;
    THueChromaLightnessDialog dialog(panel_->window());
    connect(&dialog, &THueChromaLightnessDialog::changed, this,
            [&](double hue, double chroma, double lightness) {
                // The signal comes again with each move; without clearing, the list would grow
                // past the selected range.
                adjusted.clear();
                for (int i = first; i <= last; ++i)
                    adjusted.push_back(
                        AdjustedInOkLch(before[std::size_t(i)], hue, chroma, lightness));
                document_->Preview(first, adjusted);
            });
    // Accepting without having moved a slider leaves `adjusted` empty, and then no step is made.
    if (dialog.exec() == QDialog::Accepted && !adjusted.empty())
        document_->Edit("Тон, насыщенность, яркость", first, adjusted);
    else
        document_->CancelPreview();
}

void TPaletteEditor::Copy() {
    const TPalette& colours = document_->Colours();
    const int first = panel_->SelectionFirst(), last = panel_->SelectionLast();
    // The end of a span is exclusive, hence last + 1: a selection of 3 to 3 copies one entry.
    std::span<const TPaletteEntry> range(colours.begin() + first, colours.begin() + last + 1);
    QApplication::clipboard()->setText(QString::fromStdString(HexColourLines(range)));
}

// From the first selected index on; what does not fit is left out, and the
// pasted entries become the selection.
void TPaletteEditor::Paste() {
    const std::string text = QApplication::clipboard()->text().toStdString();
    std::optional<PaletteColours> colours = ParseColourText(text);
    // Text that is not a list of colours changes neither the palette nor the undo stack.
    if (!colours)
        return;
    const int first = panel_->SelectionFirst();
    document_->Edit("Вставить", first, *colours);
    // Ten colours pasted at 250 would end at 259, so the selection becomes 250 to 255.
    panel_->Select(first, std::min(255, first + int(colours->size()) - 1));
}
