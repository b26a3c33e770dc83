#pragma once
// Editing the palette on the palette panel: a double-click or Enter opens a
// colour dialog on a swatch; the panel's context menu, and its keys while it
// has the focus, act on the selected range: "Градиент" (even steps in OKLab
// from its first colour to its last), "Тон, насыщенность, яркость..."
// (sliders in OKLCh, shown as they move), "Копировать" and "Вставить" (one
// "#RRGGBB" a line, or a GIMP palette's text), "Отменить" and "Повторить".
// Every change goes to the palette document, one undo step each.

#include <QObject>
#include <initializer_list>

class QAction;
class TPaletteDocument;
class TPalettePanel;

class TPaletteEditor : public QObject {
    Q_OBJECT

public:
    TPaletteEditor(TPalettePanel* panel, TPaletteDocument* document);

    QAction* GradientItem = nullptr;
    QAction* AdjustItem = nullptr; // "Тон, насыщенность, яркость..."
    QAction* CopyItem = nullptr;
    QAction* PasteItem = nullptr;
    QAction* UndoItem = nullptr;
    QAction* RedoItem = nullptr;

    // More items at the end of the context menu, after a separator.
    void AddItems(std::initializer_list<QAction*> items);

    void EditColour(int index);
    void MakeGradient();
    void AdjustColours();
    void Copy();
    void Paste();

private:
    QAction* addItem(const QString& text, const QKeySequence& keys);
    void addSeparator();

    TPalettePanel* panel_;
    TPaletteDocument* document_;
};
