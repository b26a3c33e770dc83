#pragma once
// "Палитра" in the "Вид" menu: the palette in effect shown in a panel docked
// at the right of the window, with the pixel counts of the picture; hovering
// the picture marks its pixel's swatch, and a click on a swatch lights its
// index up in the picture until a second click, Esc or a palette choice;
// Shift+click and Shift+arrows light a range up. The panel edits the palette
// document (TPaletteEditor), whose file name its title shows.

#include <QObject>

class QAction;
class QDockWidget;
class QMainWindow;
class QMenu;
class TImage;
class TPaletteDocument;
class TPaletteEditor;
class TPalettePanel;

class TPaletteView : public QObject {
    Q_OBJECT

public:
    // Docks the hidden panel in `window` and adds its item to `viewMenu`;
    // the panel shows and edits `document` and lights `picture`'s indices up.
    TPaletteView(QMainWindow* window, QMenu* viewMenu, TImage* picture, TPaletteDocument* document);

    QAction* PaletteItem = nullptr;
    QDockWidget* PaletteDock = nullptr;
    TPalettePanel* PalettePanel = nullptr;
    TPaletteEditor* Editor = nullptr;

private:
    void createHighlight(QMainWindow* window);
    void refreshPixelCounts();
    void updateActions();
    void showTitle();

    TImage* picture_;
    TPaletteDocument* document_;
    QAction* putOut_ = nullptr; // Esc: the lit index goes out
    bool countsStale_ = true;   // the panel's pixel counts are not the picture's
};
