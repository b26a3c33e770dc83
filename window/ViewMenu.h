#pragma once
// The window's "Вид" menu: the zoom items, fitting the picture to the
// window, the pixel grid, and the keys that page through the image list
// from the picture area. It also keeps the zoom rule the window comes back
// with.

#include "Zoom.h"

#include <QObject>
#include <QString>
#include <optional>

class QAction;
class QMenu;
class QMenuBar;
class TFileListBox;
class TImage;
class TScrollBox;

class TViewMenu : public QObject {
    Q_OBJECT

public:
    // Puts "Вид" into the menu bar before `before`. The zoom items and keys
    // act on the picture area, the paging keys step through `images`.
    TViewMenu(QMenuBar* menuBar, QAction* before, TScrollBox* pictureArea, TImage* picture,
              TFileListBox* images, QObject* parent);

    QMenu* ViewMenu = nullptr;
    QAction* ZoomInItem = nullptr;
    QAction* ZoomOutItem = nullptr;
    QAction* OriginalSizeItem = nullptr;
    QAction* FitToWindowItem = nullptr;
    QAction* PixelGridItem = nullptr;

    // How the picture on show is zoomed, as the settings keep it: "fit" when
    // it was last fitted to the window and not zoomed since, else its zoom
    // ("1", "4", "1/8"). Without a picture, the rule given to SetZoomRule
    // that no picture has taken yet, else "1".
    QString ZoomRule() const;
    // The rule the next picture opened is shown by, once; a text that is no
    // rule is ignored.
    void SetZoomRule(const QString& rule);

public slots:
    // A picture was opened: a rule waiting from SetZoomRule is applied.
    void PictureOpened();

signals:
    // Enter in the image list: the selection is to be opened.
    void openAsked();
    // A paging key: this row of the image list is to be opened.
    void rowAsked(int row);

private:
    void createZoomItems();
    void createNavigationKeys();
    void fitToWindow();

    TScrollBox* pictureArea_;
    TImage* picture_;
    TFileListBox* images_;
    std::optional<TZoom> fitted_; // the zoom the last fit gave this picture
    QString waitingRule_;         // for the next picture opened
};
