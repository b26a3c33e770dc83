// The window's "Вид" menu, the keys that step through the image list, and
// the About box: TForm1's members that look at pictures rather than open or
// save them.

#include "AboutBox.h"
#include "FileListBox.h"
#include "Guard.h"
#include "Image.h"
#include "MainUnit.h"
#include "PictureNavigation.h"
#include "ScrollBox.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {

struct NavigationKey {
    Qt::Key key;
    TPictureStep step;
};

constexpr NavigationKey NavigationKeys[] = {
    {Qt::Key_PageDown, TPictureStep::Next},
    {Qt::Key_PageUp, TPictureStep::Previous},
    {Qt::Key_Home, TPictureStep::First},
    {Qt::Key_End, TPictureStep::Last},
};

// An action whose key works only while `widget` or a child of it has the
// focus, so that the same key keeps its ordinary meaning elsewhere.
void bindToWidget(QAction* action, QWidget* widget, const QList<QKeySequence>& keys) {
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    widget->addAction(action);
}

} // namespace

// The zoom items act about the middle of the view, as their keys do in the
// picture area. F fits only there: elsewhere it is an ordinary letter (the
// lists find names by their first letters).
void TForm1::createViewMenu() {
    ViewMenu = new QMenu("Вид", MainMenu1);
    MainMenu1->insertMenu(N3, ViewMenu);
    ZoomInItem = ViewMenu->addAction("Увеличить");
    ZoomInItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus));
    ZoomOutItem = ViewMenu->addAction("Уменьшить");
    ZoomOutItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    OriginalSizeItem = ViewMenu->addAction("Исходный размер");
    OriginalSizeItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    FitToWindowItem = ViewMenu->addAction("По размеру окна");
    bindToWidget(FitToWindowItem, ScrollBox1, {QKeySequence(Qt::Key_F)});
    ViewMenu->addSeparator();
    PixelGridItem = ViewMenu->addAction("Сетка пикселей");
    PixelGridItem->setCheckable(true);
    PixelGridItem->setChecked(false);

    connect(ZoomInItem, &QAction::triggered, ScrollBox1, &TScrollBox::ZoomIn);
    connect(ZoomOutItem, &QAction::triggered, ScrollBox1, &TScrollBox::ZoomOut);
    connect(OriginalSizeItem, &QAction::triggered, ScrollBox1, &TScrollBox::ZoomToOriginal);
    connect(FitToWindowItem, &QAction::triggered, ScrollBox1, &TScrollBox::FitToWindow);
    connect(PixelGridItem, &QAction::toggled, Image1, &TImage::SetPixelGrid);
}

// Page Down, Page Up, Home and End page through the images while the
// picture area has the focus, in place of scrolling it; Enter in the image
// list opens the selection as a double-click does.
void TForm1::createNavigationKeys() {
    for (const NavigationKey& navigation : NavigationKeys) {
        auto* action = new QAction(this);
        bindToWidget(action, ScrollBox1, {QKeySequence(navigation.key)});
        const TPictureStep step = navigation.step;
        connect(action, &QAction::triggered, this, [this, step] {
            std::optional<int> row = RowAfterStep(step, FileListBox1->ItemIndex(),
                                                  int(FileListBox1->FileNames().size()));
            if (row)
                RunGuarded([&] { openRow(*row); });
        });
    }
    auto* open = new QAction(this);
    bindToWidget(open, FileListBox1, {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    ConnectGuarded(open, &QAction::triggered, this, &TForm1::FileListBox1DblClick);
}

// The list follows: the row is selected, then opened as a double-click
// opens the selection.
void TForm1::openRow(int row) {
    FileListBox1->SetItemIndex(row);
    FileListBox1DblClick(FileListBox1);
}

void TForm1::N3Click(QObject*) {
    ShowAboutBox(this);
}
